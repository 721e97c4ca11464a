import {useState} from 'preact/hooks';

import {CaixaErro} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {focarAoMontar} from '../../ganchos/usarFoco';
import {type Modo, mensagemErro} from '../../ponte';
import {ConfirmarRestauracao} from '../backup/ConfirmarRestauracao';
import {escolherBackup} from '../backup/escolherBackup';
import {ConectarServidor} from './ConectarServidor';
import {TelaEntrada} from './TelaEntrada';

interface OpcaoModo {
  id: Modo;
  nome: string;
  desc: string;
}

export const OPCOES_MODO: readonly OpcaoModo[] = [
  {id: 'local', nome: 'Este computador', desc: 'Uso o programa em um computador só.'},
  {
    id: 'servidor',
    nome: 'Servidor da rede',
    desc: 'Este computador guarda os dados e os outros computadores da loja se conectam a ele.',
  },
  {
    id: 'terminal',
    nome: 'Terminal',
    desc: 'Este computador vai usar os dados do servidor da loja (outro computador com o Zantu OS como servidor).',
  },
];

/** The note under "Continuar": where the data live with the mode chosen. */
export const NOTA_MODO: Record<Modo, string> = {
  local: 'Dá para mudar depois. Os dados ficam neste computador.',
  servidor:
    'Dá para mudar depois. Os dados ficam neste computador, e os terminais da loja usam os mesmos dados.',
  terminal: 'Dá para mudar depois. Os dados ficam no servidor da loja, não neste computador.',
};

export interface PropsEscolhaModo {
  /** A mode was stored or the terminal connected: the root loads again. */
  aoConcluir: () => void;
}

/** The first step on a computer with no mode: stand-alone, server, or terminal (connect screen). */
export function EscolhaModo({aoConcluir}: PropsEscolhaModo) {
  const [modo, setModo] = useState<Modo>('local');
  const [conectar, setConectar] = useState(false);
  const [restaurar, setRestaurar] = useState<string | null>(null);
  const definir = usarAcao(async (c) => {
    await c.definirModo(modo);
    aoConcluir();
  });

  if (conectar) {
    return <ConectarServidor aoConectar={aoConcluir} aoVoltar={() => setConectar(false)} />;
  }

  const continuar = () => {
    if (modo === 'terminal') setConectar(true);
    else void definir.rodar();
  };

  const escolherArquivo = async () => {
    definir.setErro('');
    try {
      const arquivo = await escolherBackup();
      if (arquivo) setRestaurar(arquivo);
    } catch (e) {
      definir.setErro(mensagemErro(e));
    }
  };

  return (
    <TelaEntrada
      passo={1}
      larga
      titulo="Bem-vindo ao Zantu OS"
      subtitulo="Como este computador vai usar o programa?"
      aoEnviar={continuar}
    >
      <CaixaErro msg={definir.erro} />
      <div class="modos" role="radiogroup" aria-label="Modo">
        {OPCOES_MODO.map((o) => (
          <label key={o.id} class={o.id === modo ? 'modo-opcao escolhida' : 'modo-opcao'}>
            <input
              // The chosen mode has the focus: the arrows change it, Enter continues.
              ref={o.id === modo ? focarAoMontar : undefined}
              type="radio"
              name="modo"
              value={o.id}
              checked={o.id === modo}
              onChange={() => setModo(o.id)}
            />
            <span>
              <b>{o.nome}</b>
              <span class="pequeno suave modo-desc">{o.desc}</span>
            </span>
          </label>
        ))}
      </div>
      <button type="submit" class="btn primario cheio" disabled={definir.rodando}>
        Continuar
      </button>
      <p class="pequeno suave entrada-nota">{NOTA_MODO[modo]}</p>
      <div class="entrada-restaurar">
        <div>
          <b>Trocou de computador ou reinstalou?</b>
          <p class="pequeno suave">
            Traga tudo de volta (clientes, OS, fotos, usuários) a partir de um backup do Zantu OS.
          </p>
        </div>
        <button type="button" class="btn" onClick={escolherArquivo}>
          Restaurar um backup...
        </button>
      </div>
      {restaurar && (
        <ConfirmarRestauracao arquivo={restaurar} aoFechar={() => setRestaurar(null)} />
      )}
    </TelaEntrada>
  );
}
