import {useState} from 'preact/hooks';

import {CaixaErro, CaixaOk, Campo} from '../../componentes';
import {listaMarcadores} from '../../componentes/impressao';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Textos, cmd, maximos} from '../../ponte';
import type {PropsTela} from '../tela';
import {OK_TEXTOS, camposTextos, textosMudaram} from './textos';
import './config.css';

export function TelaTextos(_: PropsTela) {
  const [salvos, setSalvos] = useState<Textos | null>(null);
  const [edicao, setEdicao] = useState<Textos | null>(null);
  const [ok, setOk] = useState('');
  const carga = usarCarga(
    async () => {
      const t = await cmd.textos();
      setSalvos(t);
      setEdicao(t);
      return t;
    },
    [],
    {falha: 'mostrar'},
  );
  // The built-in texts only add the "back to the default" links: a failure hides them.
  const padrao = usarCarga(() => cmd.textosPadrao(), [], {falha: 'manter'});
  const salvar = usarAcao(async (c) => {
    setOk('');
    if (!edicao) return;
    const t = await c.textosSalvar(edicao);
    setSalvos(t);
    setEdicao(t);
    setOk(OK_TEXTOS);
  });

  if (!salvos || !edicao) return <CaixaErro msg={carga.erro} />;
  const mudou = textosMudaram(edicao, salvos);

  const painel = (grupo: 'doc' | 'zap', titulo: string) => (
    <div class="painel">
      <div class="painel-titulo">{titulo}</div>
      <div class="grade">
        {camposTextos
          .filter((c) => c.grupo === grupo)
          .map(({campo, rotulo, dica, linhas}) => (
            <div key={campo}>
              <Campo rotulo={rotulo} dica={dica}>
                <textarea
                  rows={linhas}
                  maxLength={maximos.Textos[campo]}
                  value={edicao[campo]}
                  onInput={(ev) => setEdicao({...edicao, [campo]: ev.currentTarget.value})}
                />
              </Campo>
              {padrao.dados && edicao[campo] !== padrao.dados[campo] && (
                <button
                  type="button"
                  class="btn link pequeno"
                  onClick={() => setEdicao({...edicao, [campo]: padrao.dados![campo]})}
                >
                  Voltar ao texto padrão
                </button>
              )}
            </div>
          ))}
      </div>
    </div>
  );

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Textos e mensagens</h1>
          <div class="suave">
            Termo de garantia, condições impressas e mensagens prontas do WhatsApp.
          </div>
        </div>
        <div class="topo-acoes">
          <button
            type="button"
            class="btn"
            disabled={!mudou || salvar.rodando}
            onClick={() => setEdicao(salvos)}
          >
            Desfazer
          </button>
          <button
            type="button"
            class="btn primario"
            disabled={!mudou || salvar.rodando}
            onClick={() => void salvar.rodar()}
          >
            Salvar
          </button>
        </div>
      </div>
      <CaixaErro msg={salvar.erro} />
      <CaixaOk msg={ok} />
      <div class="painel marcadores">
        <span class="pequeno">
          Marcadores (escreva no texto e eles são trocados pelos dados da OS):{' '}
        </span>
        {listaMarcadores.map((m) => (
          <span key={m.marcador} class="marcador" title={m.descricao}>
            <code>{m.marcador}</code> <span class="suave">{m.descricao}</span>
          </span>
        ))}
      </div>
      <div class="grade g2 textos-paineis">
        {painel('doc', 'Documentos impressos')}
        {painel('zap', 'Mensagens do WhatsApp')}
      </div>
    </div>
  );
}
