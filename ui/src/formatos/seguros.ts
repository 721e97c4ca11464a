// Values from data that reach an attribute are checked first.

const DATA_URL_IMAGEM = /^data:image\/(png|jpeg|webp|gif|bmp|svg\+xml);base64,/;
const COR = /^#[0-9a-fA-F]{6}$/;

/** The data URL when it is one of an image, else undefined (nothing is drawn). */
export function imagemSegura(url: string | null | undefined): string | undefined {
  return url && DATA_URL_IMAGEM.test(url) ? url : undefined;
}

/** The colour when it is # and six hex digits, else undefined. */
export function corSegura(cor: string | null | undefined): string | undefined {
  return cor && COR.test(cor) ? cor : undefined;
}
