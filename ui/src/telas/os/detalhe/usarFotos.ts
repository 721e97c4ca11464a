// The photos tab's state: the moment new photos go to, the uploads, the photo open and its
// deletion, and the webcam's stream and captures. AbaFotos draws them.
import {useEffect, useRef, useState} from 'preact/hooks';

import {miniaturaFoto, reduzirFoto} from '../../../formatos';
import {usarAcao, usarAcoes} from '../../../ganchos/usarAcao';
import {usarCarga} from '../../../ganchos/usarCarga';
import {
  type Escritas,
  type MomentoFotoOs,
  type OsDetalhe,
  type OsFoto,
  cmd,
  mensagemErro,
} from '../../../ponte';
import {ERRO_FOTO_GRANDE, FOTO_MAXIMA, bytesDataUrl, travada} from './regras';

/** Reduces a picture and sends it as a photo of the order; a failure throws its text. */
async function enviarFoto(
  c: Escritas,
  osId: number,
  momento: MomentoFotoOs,
  fonte: File | HTMLCanvasElement,
) {
  const dados = await reduzirFoto(fonte);
  if (bytesDataUrl(dados) > FOTO_MAXIMA) throw ERRO_FOTO_GRANDE;
  await c.osFotoAdicionar(osId, momento, dados, '');
}

/** The list's small copies of the photos by id, made one by one as the photos arrive; a photo
 * whose copy cannot be made shows itself. A photo's picture never changes under its id. */
function usarMiniaturas(lista: OsFoto[] | undefined) {
  const feitas = useRef(new Map<number, string>());
  const [, setVersao] = useState(0);
  useEffect(() => {
    let vivo = true;
    void (async () => {
      for (const f of lista ?? []) {
        if (feitas.current.has(f.id)) continue;
        const copia = await miniaturaFoto(f.dados).catch(() => f.dados);
        if (!vivo) return;
        feitas.current.set(f.id, copia);
        setVersao((v) => v + 1);
      }
    })();
    return () => {
      vivo = false;
    };
  }, [lista]);
  return (f: OsFoto) => feitas.current.get(f.id);
}

/** The photos of the order, loaded again with every load of the order. */
export function usarFotos(os: OsDetalhe, cargas: number) {
  // A ready or finished order takes its photos at the return.
  const [momento, setMomento] = useState<MomentoFotoOs>(
    os.status.papel === 'pronta' || travada(os) ? 'saida' : 'entrada',
  );
  // The upload's failure: one file that fails leaves the others sent.
  const [erroEnvio, setErroEnvio] = useState('');
  const [webcam, setWebcam] = useState(false);
  const [aberta, setAberta] = useState<OsFoto | null>(null);
  const fotos = usarCarga(() => cmd.osFotos(os.id), [os.id, cargas], {falha: 'mostrar'});
  const miniatura = usarMiniaturas(fotos.dados);

  const envio = usarAcao(async (c, lista: File[]) => {
    setErroEnvio('');
    for (const f of lista) {
      try {
        await enviarFoto(c, os.id, momento, f);
      } catch (e) {
        setErroEnvio(mensagemErro(e));
      }
      fotos.recarregar();
    }
  });
  // One key per photo: deleting another one is another action.
  const exclusao = usarAcoes(async (c, foto: OsFoto) => {
    await c.osFotoExcluir(foto.id);
    setAberta(null);
    fotos.recarregar();
  });

  return {
    momento,
    setMomento,
    fotos,
    /** The small copy the list shows, while it is made undefined. */
    miniatura,
    erro: erroEnvio || fotos.erro,
    enviando: envio.rodando,
    /** Sends the files chosen, one by one, as photos of the moment chosen. */
    escolher: (lista: File[]) => void envio.rodar(lista),
    webcam,
    setWebcam,
    aberta,
    abrir: (f: OsFoto) => {
      exclusao.setErro('');
      setAberta(f);
    },
    fechar: () => setAberta(null),
    /** Deletes the photo open; a failure stays in its dialog. */
    excluir: () => aberta && void exclusao.rodar(`excluir-${aberta.id}`, aberta),
    excluindo: exclusao.rodando,
    erroExclusao: exclusao.erro,
    /** A webcam capture: sent as a photo of the moment chosen; a failure throws its text. */
    capturada: async (c: Escritas, tela: HTMLCanvasElement) => {
      await enviarFoto(c, os.id, momento, tela);
      fotos.recarregar();
    },
  };
}

export const ERRO_WEBCAM =
  'Não foi possível abrir a webcam. Confira se ela está conectada e liberada para o programa.';

/** The webcam's picture while its dialog is open (released on closing), and its captures. */
export function usarWebcam(aoCapturar: (c: Escritas, tela: HTMLCanvasElement) => Promise<void>) {
  const video = useRef<HTMLVideoElement>(null);
  const fluxo = useRef<MediaStream | null>(null);
  const [falhou, setFalhou] = useState(false);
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

  const captura = usarAcao(async (c) => {
    const v = video.current;
    if (!v || !v.videoWidth || !v.videoHeight) return;
    const tela = document.createElement('canvas');
    tela.width = v.videoWidth;
    tela.height = v.videoHeight;
    tela.getContext('2d')?.drawImage(v, 0, 0, tela.width, tela.height);
    await aoCapturar(c, tela);
    setSalvas((n) => n + 1);
  });

  return {
    video,
    falhou,
    salvas,
    erro: falhou ? ERRO_WEBCAM : captura.erro,
    capturando: captura.rodando,
    capturar: () => void captura.rodar(),
  };
}
