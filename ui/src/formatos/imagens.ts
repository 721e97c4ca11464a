// Pictures are reduced in the page before they travel to the core as data URLs.

export const ERRO_NAO_E_IMAGEM = 'Escolha uma imagem.';
export const ERRO_ABRIR_IMAGEM = 'Não foi possível abrir esta imagem.';
export const ERRO_TIPO_LOGO = 'Escolha uma imagem PNG, JPG, WebP, SVG ou BMP.';
export const ERRO_LOGO_GRANDE = 'Imagem muito grande (máximo 10 MB).';

const TIPOS_LOGO = [
  'image/png',
  'image/jpeg',
  'image/webp',
  'image/svg+xml',
  'image/bmp',
  'image/gif',
];
const LOGO_MAXIMO = 10_000_000;

export interface Tamanho {
  largura: number;
  altura: number;
}

/** A photo's size: its longer side at most 1600, never enlarged. */
export function tamanhoFoto({largura, altura}: Tamanho): Tamanho {
  const f = Math.min(1, 1600 / Math.max(largura, altura));
  return {largura: Math.round(largura * f), altura: Math.round(altura * f)};
}

/** A thumbnail's size: enough to cover 360 × 240 (a list cell of 120 px height at twice its
 * width), never enlarged. */
export function tamanhoMiniatura({largura, altura}: Tamanho): Tamanho {
  const f = Math.min(1, Math.max(360 / largura, 240 / altura));
  return {
    largura: Math.max(1, Math.round(largura * f)),
    altura: Math.max(1, Math.round(altura * f)),
  };
}

/** A logo's size: at most 800 × 400, never enlarged; 800 × 400 when the picture tells none. */
export function tamanhoLogo({largura, altura}: Tamanho): Tamanho {
  if (!largura || !altura) ({largura, altura} = {largura: 800, altura: 400});
  const f = Math.min(1, 800 / largura, 400 / altura);
  return {
    largura: Math.max(1, Math.round(largura * f)),
    altura: Math.max(1, Math.round(altura * f)),
  };
}

function abrir(arquivo: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(arquivo);
  return new Promise<HTMLImageElement>((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(ERRO_ABRIR_IMAGEM);
    img.src = url;
  }).finally(() => URL.revokeObjectURL(url));
}

function desenhar(fonte: CanvasImageSource, t: Tamanho, fundoBranco: boolean): HTMLCanvasElement {
  const tela = document.createElement('canvas');
  tela.width = t.largura;
  tela.height = t.altura;
  const ctx = tela.getContext('2d');
  if (!ctx) throw ERRO_ABRIR_IMAGEM;
  if (fundoBranco) {
    // JPEG has no transparency: what was transparent becomes white, not black.
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, t.largura, t.altura);
  }
  ctx.drawImage(fonte, 0, 0, t.largura, t.altura);
  return tela;
}

/** A photo file or a camera capture as a JPEG data URL (quality 0.85). */
export async function reduzirFoto(fonte: File | HTMLCanvasElement): Promise<string> {
  let imagem: CanvasImageSource;
  let tamanho: Tamanho;
  if (fonte instanceof HTMLCanvasElement) {
    imagem = fonte;
    tamanho = {largura: fonte.width, altura: fonte.height};
  } else {
    if (!fonte.type.startsWith('image/')) throw ERRO_NAO_E_IMAGEM;
    const img = await abrir(fonte);
    imagem = img;
    tamanho = {largura: img.naturalWidth, altura: img.naturalHeight};
  }
  if (!tamanho.largura || !tamanho.altura) throw ERRO_ABRIR_IMAGEM;
  return desenhar(imagem, tamanhoFoto(tamanho), true).toDataURL('image/jpeg', 0.85);
}

/** A small JPEG copy of a photo's data URL, for lists of photos. The engine keeps a picture
 * that a page shows decoded at the size it came in, after the page has left it: a list drawn from
 * the photos themselves would hold each one at full size. */
export async function miniaturaFoto(dados: string): Promise<string> {
  const virgula = dados.indexOf(',');
  const tipo = /^data:([^;,]+)/.exec(dados)?.[1] ?? '';
  if (virgula < 0 || !tipo.startsWith('image/')) throw ERRO_ABRIR_IMAGEM;
  const binario = atob(dados.slice(virgula + 1));
  const bytes = new Uint8Array(binario.length);
  for (let i = 0; i < binario.length; i++) bytes[i] = binario.charCodeAt(i);
  const imagem = await createImageBitmap(new Blob([bytes], {type: tipo}));
  try {
    const t = tamanhoMiniatura({largura: imagem.width, altura: imagem.height});
    return desenhar(imagem, t, true).toDataURL('image/jpeg', 0.8);
  } finally {
    imagem.close();
  }
}

/** A logo file as a PNG data URL, transparency kept. */
export async function reduzirLogo(arquivo: File): Promise<string> {
  if (!TIPOS_LOGO.includes(arquivo.type)) throw ERRO_TIPO_LOGO;
  if (arquivo.size > LOGO_MAXIMO) throw ERRO_LOGO_GRANDE;
  const img = await abrir(arquivo);
  const t = tamanhoLogo({largura: img.naturalWidth, altura: img.naturalHeight});
  return desenhar(img, t, false).toDataURL('image/png');
}
