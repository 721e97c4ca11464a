import {useRef} from 'preact/hooks';

import {CaixaErro, Modal, RodapeDialogo} from '../../../componentes';
import {dataHoraBr, imagemSegura} from '../../../formatos';
import type {MomentoFotoOs} from '../../../ponte';
import type {PropsAba} from './tipos';
import {FOTO_SEM_IMAGEM} from './regras';
import {usarFotos, usarWebcam} from './usarFotos';

const MOMENTOS: {id: MomentoFotoOs; nome: string}[] = [
  {id: 'entrada', nome: 'Entrada'},
  {id: 'saida', nome: 'Saída'},
];

export function AbaFotos({os, cargas}: PropsAba) {
  const f = usarFotos(os, cargas);
  const {fotos, momento, aberta} = f;
  const arquivo = useRef<HTMLInputElement>(null);

  return (
    <div class="painel">
      <CaixaErro msg={f.erro} />
      <div class="linha fotos-topo">
        <div class="momentos" role="group" aria-label="Momento">
          {MOMENTOS.map((m) => (
            <button
              key={m.id}
              type="button"
              class="btn mini"
              aria-pressed={momento === m.id}
              onClick={() => f.setMomento(m.id)}
            >
              {m.nome}
            </button>
          ))}
        </div>
        <button
          type="button"
          class="btn"
          disabled={f.enviando}
          onClick={() => arquivo.current?.click()}
        >
          Escolher arquivo
        </button>
        <input
          ref={arquivo}
          type="file"
          accept="image/*"
          multiple
          hidden
          aria-label="Arquivos de foto"
          onChange={(e) => {
            const lista = [...(e.currentTarget.files ?? [])];
            e.currentTarget.value = '';
            f.escolher(lista);
          }}
        />
        <button type="button" class="btn" onClick={() => f.setWebcam(true)}>
          Usar webcam
        </button>
        <span class="pequeno suave">As fotos ficam na pasta de dados, ao lado do banco.</span>
      </div>
      {!fotos.dados ? (
        <div class="vazio">{fotos.carregando ? 'Carregando...' : ''}</div>
      ) : (
        MOMENTOS.map((m) => {
          const doMomento = fotos.dados!.filter((x) => x.momento === m.id);
          return (
            <section key={m.id} class="fotos-secao" aria-label={`Fotos de ${m.nome}`}>
              <div class="painel-titulo">
                {m.nome} ({doMomento.length})
              </div>
              {doMomento.length === 0 ? (
                <div class="suave">Nenhuma foto.</div>
              ) : (
                <div class="fotos-grade">
                  {doMomento.map((x) => (
                    <button
                      key={x.id}
                      type="button"
                      class="foto-miniatura"
                      onClick={() => f.abrir(x)}
                    >
                      {x.dados === '' ? (
                        <span
                          class="foto-espera foto-falta"
                          role="img"
                          aria-label={`Foto de ${m.nome.toLowerCase()}`}
                        >
                          Sem imagem
                        </span>
                      ) : f.miniatura(x) ? (
                        <img
                          src={imagemSegura(f.miniatura(x))}
                          alt={`Foto de ${m.nome.toLowerCase()}`}
                        />
                      ) : (
                        <span
                          class="foto-espera"
                          role="img"
                          aria-label={`Foto de ${m.nome.toLowerCase()}`}
                        />
                      )}
                      <span class="pequeno suave">{dataHoraBr(x.criado_em)}</span>
                    </button>
                  ))}
                </div>
              )}
            </section>
          );
        })
      )}
      {aberta && (
        <Modal
          largo
          titulo={`Foto de ${aberta.momento === 'saida' ? 'saída' : 'entrada'} · ${dataHoraBr(aberta.criado_em)}`}
          aoFechar={f.fechar}
          rodape={
            <RodapeDialogo
              acoes={
                <button
                  type="button"
                  class="btn perigo-cheio"
                  disabled={f.excluindo}
                  onClick={f.excluir}
                >
                  Excluir foto
                </button>
              }
              fechar="Fechar"
              aoFechar={f.fechar}
            />
          }
        >
          <CaixaErro msg={f.erroExclusao} />
          {aberta.dados === '' ? (
            <p>{FOTO_SEM_IMAGEM}</p>
          ) : (
            <img class="foto-inteira" src={imagemSegura(aberta.dados)} alt="" />
          )}
        </Modal>
      )}
      {f.webcam && <DialogoWebcam aoCapturar={f.capturada} aoFechar={() => f.setWebcam(false)} />}
    </div>
  );
}

function DialogoWebcam(p: {aoCapturar: Parameters<typeof usarWebcam>[0]; aoFechar: () => void}) {
  const w = usarWebcam(p.aoCapturar);
  return (
    <Modal
      largo
      titulo="Foto pela webcam"
      aoFechar={p.aoFechar}
      rodape={
        <RodapeDialogo
          esquerda={w.salvas > 0 && <span class="suave">{w.salvas} foto(s) salva(s)</span>}
          fechar="Fechar"
          rotulo="Capturar"
          desativado={w.falhou || w.capturando}
          aoConfirmar={w.capturar}
          aoFechar={p.aoFechar}
        />
      }
    >
      <CaixaErro msg={w.erro} />
      <video ref={w.video} class="webcam-video" muted playsInline autoPlay />
    </Modal>
  );
}
