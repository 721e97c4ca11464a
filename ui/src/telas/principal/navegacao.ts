// The sidebar's entries by profile, the screen a request ends on, and the shell's banner rules.
import type {BackupInfo, Perfil} from '../../ponte';
import {compararVersoes} from '../../formatos/versoes';
import {VERSAO} from '../../ponte/registros';
import type {IdTela} from '../tela';

export interface EntradaMenu {
  id: IdTela;
  nome: string;
  icone: string;
  /** Heading drawn just before the entry. */
  grupo?: string;
  /** Absent: every profile. */
  perfis?: readonly Perfil[];
}

const ADM_ATD: readonly Perfil[] = ['administrador', 'atendente'];
const ADM_TEC: readonly Perfil[] = ['administrador', 'tecnico'];
const ADM: readonly Perfil[] = ['administrador'];

export const ENTRADAS: readonly EntradaMenu[] = [
  {id: 'inicio', nome: 'Início', icone: '◧'},
  {id: 'os', nome: 'Ordens de serviço', icone: '✎', grupo: 'Atendimento'},
  {id: 'pdv', nome: 'Venda balcão', icone: '⊞', perfis: ADM_ATD},
  {id: 'clientes', nome: 'Clientes', icone: '☺'},
  {id: 'equipamentos', nome: 'Equipamentos', icone: '▯'},
  {id: 'catalogo', nome: 'Catálogo', icone: '☰', grupo: 'Estoque'},
  {id: 'estoque', nome: 'Estoque', icone: '▦'},
  {id: 'compras', nome: 'Compras', icone: '⇣', perfis: ADM_ATD},
  {id: 'fornecedores', nome: 'Fornecedores', icone: '⛟', perfis: ADM_ATD},
  {id: 'financeiro', nome: 'Financeiro', icone: '$', grupo: 'Gestão', perfis: ADM_ATD},
  {id: 'comissoes', nome: 'Comissões', icone: '%', perfis: ADM_TEC},
  {id: 'relatorios', nome: 'Relatórios', icone: '▥', perfis: ADM},
  {id: 'empresa', nome: 'Minha empresa', icone: '▣', grupo: 'Configurações', perfis: ADM},
  {id: 'config_os', nome: 'Status e garantia', icone: '◑', perfis: ADM},
  {id: 'textos', nome: 'Textos e mensagens', icone: '✉', perfis: ADM},
  {id: 'backup', nome: 'Backup', icone: '⛁', perfis: ADM},
  {id: 'rede', nome: 'Rede', icone: '⇄', perfis: ADM},
  {id: 'usuarios', nome: 'Usuários', icone: '◉', perfis: ADM},
  {id: 'sobre', nome: 'Sobre', icone: 'ⓘ'},
];

export function entradasVisiveis(perfil: string): EntradaMenu[] {
  return ENTRADAS.filter((e) => !e.perfis || e.perfis.includes(perfil as Perfil));
}

/** The screen drawn for a request: itself when the profile sees it, else the dashboard. */
export function telaDesenhada(pedida: string, perfil: string): IdTela {
  return entradasVisiveis(perfil).find((e) => e.id === pedida)?.id ?? 'inicio';
}

const DIA_MS = 86_400_000;

/** The local instant of a core date-time text (YYYY-MM-DD HH:MM:SS). */
function instanteLocal(dataHora: string): number {
  const [d, h = '00:00:00'] = dataHora.split(' ');
  const [a, m, dia] = d.split('-').map(Number);
  const [hh, mm, ss] = h.split(':').map(Number);
  return new Date(a, m - 1, dia, hh || 0, mm || 0, ss || 0).getTime();
}

/**
 * The administrator's backup reminder, or '' when none applies. A terminal gets no reminder of the
 * extra copy: only the server's computer can choose its folder.
 */
export function avisoBackup(info: BackupInfo, agora: number, terminal = false): string {
  if (info.ultimo_erro) return `O último backup teve um problema: ${info.ultimo_erro}`;
  if (info.ultimo) {
    const dias = (agora - instanteLocal(info.ultimo)) / DIA_MS;
    if (dias > 3) return `Último backup há ${Math.floor(dias)} dias.`;
  }
  if (!info.pasta_extra && !terminal) {
    return 'Configure uma cópia extra dos backups (pendrive ou nuvem) para não perder tudo se o computador quebrar.';
  }
  return '';
}

/**
 * A terminal's warning when its server runs another version, or '': before any write, which of the
 * two to update (they write to each other only on one version).
 */
export function avisoVersao(versaoServidor: string): string {
  if (versaoServidor === VERSAO) return '';
  const qual =
    compararVersoes(VERSAO, versaoServidor) < 0
      ? `Atualize o Zantu OS deste computador para a versão ${versaoServidor}.`
      : `Atualize o Zantu OS do computador servidor para a versão ${VERSAO}.`;
  return `Este terminal está na versão ${VERSAO} e o servidor na ${versaoServidor || 'desconhecida'}: até os dois ficarem na mesma versão, este terminal só consulta. ${qual}`;
}

/** A banner's text and the order its answer arrived in (1 for the first). */
export interface Aviso {
  texto: string;
  ordem: number;
}

export const SEM_AVISO: Aviso = {texto: '', ordem: 0};

/**
 * The banner drawn: of the answers that gave a text, the one that arrived last, unless "×" closed
 * the banner after it arrived (`fechado` is the order of the banner closed, 0 for none).
 */
export function avisoMostrado(avisos: readonly (Aviso | undefined)[], fechado: number): Aviso {
  const ultimo = avisos.reduce<Aviso>(
    (a, b) => (b && b.texto && b.ordem > a.ordem ? b : a),
    SEM_AVISO,
  );
  return ultimo.ordem > fechado ? ultimo : SEM_AVISO;
}
