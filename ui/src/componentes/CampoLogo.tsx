import {useRef} from 'preact/hooks';

import {imagemSegura, reduzirLogo} from '../formatos';
import {mensagemErro} from '../ponte/erros';

export interface EscolhaLogo {
  aoMudar: (logo: string) => void;
  aoErro: (texto: string) => void;
  /** Called as a file is chosen, before it is reduced. */
  aoEscolher?: () => void;
}

export interface PropsCampoLogo extends EscolhaLogo {
  /** PNG data URL, or empty. */
  valor: string;
}

const ACEITOS = 'image/png,image/jpeg,image/webp,image/svg+xml,image/bmp';

/**
 * The hidden file chooser of a logo and the function that opens it. A chosen file is reduced; the
 * field is emptied at once, so that choosing the same file again is noticed.
 */
export function usarEscolhaLogo({aoMudar, aoErro, aoEscolher}: EscolhaLogo) {
  const arquivo = useRef<HTMLInputElement>(null);
  const entrada = (
    <input
      ref={arquivo}
      type="file"
      accept={ACEITOS}
      hidden
      onChange={async (e) => {
        const f = e.currentTarget.files?.[0];
        e.currentTarget.value = '';
        if (!f) return;
        aoEscolher?.();
        try {
          aoMudar(await reduzirLogo(f));
        } catch (erro) {
          aoErro(mensagemErro(erro));
        }
      }}
    />
  );
  return {entrada, abrir: () => arquivo.current?.click()};
}

/** A logo: its preview on white, a button to choose or change it, and one to remove it. */
export function CampoLogo({valor, ...escolha}: PropsCampoLogo) {
  const {entrada, abrir} = usarEscolhaLogo(escolha);
  const seguro = imagemSegura(valor);
  return (
    <div class="campo-logo">
      {seguro && <img class="campo-logo-previa" src={seguro} alt="Logotipo" />}
      <button type="button" class="btn" onClick={abrir}>
        {valor ? 'Trocar' : 'Escolher imagem'}
      </button>
      {valor && (
        <button type="button" class="btn perigo" onClick={() => escolha.aoMudar('')}>
          Remover
        </button>
      )}
      {entrada}
    </div>
  );
}
