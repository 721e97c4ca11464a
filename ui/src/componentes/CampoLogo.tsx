import {useRef} from 'preact/hooks';

import {imagemSegura, reduzirLogo} from '../formatos';
import {mensagemErro} from '../ponte/erros';

export interface PropsCampoLogo {
  /** PNG data URL, or empty. */
  valor: string;
  aoMudar: (logo: string) => void;
  aoErro: (texto: string) => void;
}

const ACEITOS = 'image/png,image/jpeg,image/webp,image/svg+xml,image/bmp';

/** A logo: its preview on white, a button to choose or change it, and one to remove it. */
export function CampoLogo({valor, aoMudar, aoErro}: PropsCampoLogo) {
  const arquivo = useRef<HTMLInputElement>(null);
  const seguro = imagemSegura(valor);
  return (
    <div class="campo-logo">
      {seguro && <img class="campo-logo-previa" src={seguro} alt="Logotipo" />}
      <button type="button" class="btn" onClick={() => arquivo.current?.click()}>
        {valor ? 'Trocar' : 'Escolher imagem'}
      </button>
      {valor && (
        <button type="button" class="btn perigo" onClick={() => aoMudar('')}>
          Remover
        </button>
      )}
      <input
        ref={arquivo}
        type="file"
        accept={ACEITOS}
        hidden
        onChange={async (e) => {
          const f = e.currentTarget.files?.[0];
          e.currentTarget.value = '';
          if (!f) return;
          try {
            aoMudar(await reduzirLogo(f));
          } catch (erro) {
            aoErro(mensagemErro(erro));
          }
        }}
      />
    </div>
  );
}
