// The state and loads of the detail's smaller tabs; the tabs draw them. Changes to the order come
// from the detail's actions (AcoesOs).
import {useEffect, useState} from 'preact/hooks';

import {usarCarga} from '../../../ganchos/usarCarga';
import {
  type Escritas,
  type Id,
  type ItemCatalogo,
  type OsDetalhe,
  type OsItem,
  type OsItemIn,
  type OsTecnico,
  type TecnicoIn,
  cmd,
} from '../../../ponte';
import type {AcoesOs} from './tipos';

/** The order's history, loaded again with every load of the order. */
export function usarHistorico(osId: Id, cargas: number) {
  return usarCarga(() => cmd.osHistorico(osId), [osId, cargas], {falha: 'mostrar'});
}

/** The technicians not yet on the order, and the one chosen to be added. */
export function usarTecnicos(os: OsDetalhe, salvarTecnico: AcoesOs['salvarTecnico']) {
  const usuarios = usarCarga(() => cmd.usuariosAtivos(), [], {falha: 'vazia'}).dados ?? [];
  const [escolhido, setEscolhido] = useState('');
  const livres = usuarios.filter((u) => !os.tecnicos.some((t) => t.usuario_id === u.id));
  return {
    livres,
    escolhido,
    setEscolhido,
    /** Adds the chosen one with their usual percentage. */
    adicionar: () => {
      const u = livres.find((x) => String(x.id) === escolhido);
      if (!u) return;
      setEscolhido('');
      salvarTecnico({
        usuario_id: u.id,
        comissao_tipo: 'pct',
        comissao_pct: u.comissao_padrao_pct,
        comissao_fixo: 0,
      });
    },
  };
}

/** One technician's commission as edited; a load that changed it replaces the edit. */
export function usarComissao(t: OsTecnico) {
  const [v, setV] = useState<TecnicoIn>(() => comissaoDe(t));
  // The percentage as typed: a half-typed "12." must stay on screen while the value reads 12.
  const [textoPct, setTextoPct] = useState(String(t.comissao_pct));
  const {usuario_id, comissao_tipo, comissao_pct, comissao_fixo} = t;
  useEffect(() => {
    setV({usuario_id, comissao_tipo, comissao_pct, comissao_fixo});
    setTextoPct(String(comissao_pct));
  }, [usuario_id, comissao_tipo, comissao_pct, comissao_fixo]);
  return {
    v,
    setV,
    textoPct,
    /** The percentage typed: kept as typed, read as a number (0 while it reads as none). */
    digitarPct: (texto: string) => {
      const n = Number(texto);
      setTextoPct(texto);
      setV((a) => ({...a, comissao_pct: Number.isFinite(n) ? n : 0}));
    },
    mudou:
      v.comissao_tipo !== comissao_tipo ||
      v.comissao_pct !== comissao_pct ||
      v.comissao_fixo !== comissao_fixo,
  };
}

const comissaoDe = (t: OsTecnico): TecnicoIn => ({
  usuario_id: t.usuario_id,
  comissao_tipo: t.comissao_tipo,
  comissao_pct: t.comissao_pct,
  comissao_fixo: t.comissao_fixo,
});

/** A new line typed by hand. */
const avulso = (tipo: 'servico' | 'peca'): OsItemIn => ({
  id: null,
  tipo,
  catalogo_id: null,
  descricao: '',
  qtd: 1,
  valor_unit: 0,
  desconto: 0,
  comissionavel: tipo === 'servico',
});

/** The estimate's dialogs: the line being added or changed, and the one being removed. */
export function usarOrcamento(os: OsDetalhe, acoes: AcoesOs) {
  const [item, setItem] = useState<OsItemIn | null>(null);
  const [erroItem, setErroItem] = useState('');
  const [removendo, setRemovendo] = useState<OsItem | null>(null);

  const abrir = (x: OsItemIn) => {
    setErroItem('');
    setItem(x);
  };
  return {
    item,
    erroItem,
    removendo,
    abrir,
    avulso: (tipo: 'servico' | 'peca') => abrir(avulso(tipo)),
    /** A catalogue entry: priced as the catalogue says, free on a warranty order. */
    doCatalogo: (c: ItemCatalogo) =>
      abrir({
        id: null,
        tipo: c.tipo === 'servico' ? 'servico' : 'peca',
        catalogo_id: c.id,
        descricao: c.nome,
        qtd: 1,
        valor_unit: os.os_origem_id !== null ? 0 : c.preco,
        desconto: 0,
        comissionavel: c.comissionavel,
      }),
    fecharItem: () => setItem(null),
    /** Saves the line; the dialog closes once it is saved, else shows the failure. */
    salvar: async (x: OsItemIn): Promise<boolean> => {
      const falha = await acoes.salvarItem(x);
      if (falha === null) setItem(null);
      else setErroItem(falha);
      return falha === null;
    },
    setRemovendo,
    excluir: (c: Escritas) => (removendo ? acoes.excluirItem(c, removendo.id) : Promise.resolve()),
  };
}
