import {useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro, Modal, RodapeDialogo} from '../../../componentes';
import {dataHoraBr, imagemSegura, reduzirFoto} from '../../../formatos';
import {usarCarga} from '../../../ganchos/usarCarga';
import {type MomentoFotoOs, type OsFoto, cmd, mensagemErro} from '../../../ponte';
import {ERRO_FOTO_GRANDE, FOTO_MAXIMA, bytesDataUrl, travada} from './regras';
import type {PropsAba} from './tipos';

const MOMENTOS: {id: MomentoFotoOs; nome: string}[] = [
  {id: 'entrada', nome: 'Entrada'},
  {id: 'saida', nome: 'Saída'},
];

/** Reduces a picture and sends it as a photo of the order; a failure throws its text. */
async function enviarFoto(osId: number, momento: MomentoFotoOs, fonte: File | HTMLCanvasElement) {
  const dados = await reduzirFoto(fonte);
  if (bytesDataUrl(dados) > FOTO_MAXIMA) throw ERRO_FOTO_GRANDE;
  await cmd.osFotoAdicionar(osId, momento, dados, '');
}

export function AbaFotos({os, cargas}: PropsAba) {
  const [momento, setMomento] = useState<MomentoFotoOs>(
    os.status.papel === 'pronta' || travada(os) ? 'saida' : 'entrada',
  );
  const [erro, setErro] = useState('');
  const [webcam, setWebcam] = useState(false);
  const [aberta, setAberta] = useState<OsFoto | null>(null);
  const [enviando, setEnviando] = useState(false);
  const arquivo = useRef<HTMLInputElement>(null);
  const fotos = usarCarga(() => cmd.osFotos(os.id), [os.id, cargas], {falha: 'mostrar'});

  const escolher = async (lista: File[]) => {
    setErro('');
    setEnviando(true);
    for (const f of lista) {
      try {
        await enviarFoto(os.id, momento, f);
      } catch (e) {
        setErro(mensagemErro(e));
      }
      fotos.recarregar();
    }
    setEnviando(false);
  };

  return (
    <div class="painel">
      <CaixaErro msg={erro || fotos.erro} />
      <div class="linha fotos-topo">
        <div class="momentos" role="group" aria-label="Momento">
          {MOMENTOS.map((m) => (
            <button
              key={m.id}
              type="button"
              class="btn mini"
              aria-pressed={momento === m.id}
              onClick={() => setMomento(m.id)}
            >
              {m.nome}
            </button>
          ))}
        </div>
        <button
          type="button"
          class="btn"
          disabled={enviando}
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
            void escolher(lista);
          }}
        />
        <button type="button" class="btn" onClick={() => setWebcam(true)}>
          Usar webcam
        </button>
        <span class="pequeno suave">As fotos ficam na pasta de dados, ao lado do banco.</span>
      </div>
      {!fotos.dados ? (
        <div class="vazio">{fotos.carregando ? 'Carregando...' : ''}</div>
      ) : (
        MOMENTOS.map((m) => {
          const doMomento = fotos.dados!.filter((f) => f.momento === m.id);
          return (
            <section key={m.id} class="fotos-secao" aria-label={`Fotos de ${m.nome}`}>
              <div class="painel-titulo">
                {m.nome} ({doMomento.length})
              </div>
              {doMomento.length === 0 ? (
                <div class="suave">Nenhuma foto.</div>
              ) : (
                <div class="fotos-grade">
                  {doMomento.map((f) => (
                    <button
                      key={f.id}
                      type="button"
                      class="foto-miniatura"
                      onClick={() => setAberta(f)}
                    >
                      <img src={imagemSegura(f.dados)} alt={`Foto de ${m.nome.toLowerCase()}`} />
                      <span class="pequeno suave">{dataHoraBr(f.criado_em)}</span>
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
          aoFechar={() => setAberta(null)}
          rodape={
            <>
              <button
                type="button"
                class="btn perigo-cheio"
                onClick={() =>
                  cmd
                    .osFotoExcluir(aberta.id)
                    .then(() => {
                      setAberta(null);
                      fotos.recarregar();
                    })
                    .catch((e: unknown) => setErro(mensagemErro(e)))
                }
              >
                Excluir foto
              </button>
              <button type="button" class="btn" onClick={() => setAberta(null)}>
                Fechar
              </button>
            </>
          }
        >
          <img class="foto-inteira" src={imagemSegura(aberta.dados)} alt="" />
        </Modal>
      )}
      {webcam && (
        <DialogoWebcam
          aoCapturar={async (tela) => {
            await enviarFoto(os.id, momento, tela);
            fotos.recarregar();
          }}
          aoFechar={() => setWebcam(false)}
        />
      )}
    </div>
  );
}

export const ERRO_WEBCAM =
  'Não foi possível abrir a webcam. Confira se ela está conectada e liberada para o programa.';

function DialogoWebcam(p: {
  aoCapturar: (tela: HTMLCanvasElement) => Promise<void>;
  aoFechar: () => void;
}) {
  const video = useRef<HTMLVideoElement>(null);
  const fluxo = useRef<MediaStream | null>(null);
  const [falhou, setFalhou] = useState(false);
  const [erro, setErro] = useState('');
  const [salvas, setSalvas] = useState(0);

  useEffect(() => {
    let vivo = true;
    const pedir = navigator.mediaDevices?.getUserMedia
      ? navigator.mediaDevices.getUserMedia({
          video: {width: {ideal: 1280}, height: {ideal: 720}},
          audio: false,
        })
      : Promise.reject(new Error('sem câmera'));
    pedir
      .then((s) => {
        if (!vivo) {
          s.getTracks().forEach((t) => t.stop());
          return;
        }
        fluxo.current = s;
        if (video.current) {
          video.current.srcObject = s;
          void video.current.play().catch(() => undefined);
        }
      })
      .catch(() => vivo && setFalhou(true));
    return () => {
      vivo = false;
      fluxo.current?.getTracks().forEach((t) => t.stop());
      fluxo.current = null;
    };
  }, []);

  const capturar = async () => {
    const v = video.current;
    if (!v || !v.videoWidth || !v.videoHeight) return;
    const tela = document.createElement('canvas');
    tela.width = v.videoWidth;
    tela.height = v.videoHeight;
    tela.getContext('2d')?.drawImage(v, 0, 0, tela.width, tela.height);
    setErro('');
    try {
      await p.aoCapturar(tela);
      setSalvas((n) => n + 1);
    } catch (e) {
      setErro(mensagemErro(e));
    }
  };

  return (
    <Modal
      largo
      titulo="Foto pela webcam"
      aoFechar={p.aoFechar}
      rodape={
        <RodapeDialogo
          esquerda={salvas > 0 && <span class="suave espaco">{salvas} foto(s) salva(s)</span>}
          fechar="Fechar"
          rotulo="Capturar"
          desativado={falhou}
          aoConfirmar={capturar}
          aoFechar={p.aoFechar}
        />
      }
    >
      <CaixaErro msg={falhou ? ERRO_WEBCAM : erro} />
      <video ref={video} class="webcam-video" muted playsInline autoPlay />
    </Modal>
  );
}
