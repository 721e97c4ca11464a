import {ModeloVitrine} from './modelos/ModeloVitrine';
import {expect, test} from './apoio/ambiente';

test('pictures are reduced in the page, with the failures a screen shows', async ({
  ponte,
  pagina,
}) => {
  await ModeloVitrine.abrir(pagina, ponte.url);
  const r = await pagina.evaluate(async () => {
    const v = (window as any).vitrine;
    const arquivo = async (l: number, a: number, tipo: string, transparente = false) => {
      const c = document.createElement('canvas');
      c.width = l;
      c.height = a;
      const ctx = c.getContext('2d')!;
      if (!transparente) ctx.fillRect(0, 0, l, a);
      const blob: Blob = await new Promise((ok) => c.toBlob((b) => ok(b!), 'image/png'));
      return new File([blob], 'x', {type: tipo});
    };
    const medir = (url: string) =>
      new Promise<[string, number, number, number]>((ok) => {
        const img = new Image();
        img.onload = () => {
          const c = document.createElement('canvas');
          c.width = img.width;
          c.height = img.height;
          const ctx = c.getContext('2d')!;
          ctx.drawImage(img, 0, 0);
          ok([
            url.slice(0, url.indexOf(';')),
            img.width,
            img.height,
            ctx.getImageData(0, 0, 1, 1).data[3],
          ]);
        };
        img.src = url;
      });
    const falha = (p: Promise<unknown>) =>
      p.then(
        () => 'sem falha',
        (e) => e,
      );
    const camera = document.createElement('canvas');
    camera.width = 1920;
    camera.height = 1080;
    return {
      foto: await medir(await v.reduzirFoto(await arquivo(3200, 1600, 'image/png', true))),
      pequena: await medir(await v.reduzirFoto(await arquivo(640, 480, 'image/png'))),
      camera: await medir(await v.reduzirFoto(camera)),
      logo: await medir(await v.reduzirLogo(await arquivo(1600, 400, 'image/png', true))),
      logoPequeno: await medir(await v.reduzirLogo(await arquivo(390, 210, 'image/png'))),
      naoImagem: await falha(v.reduzirFoto(new File(['oi'], 'a.txt', {type: 'text/plain'}))),
      quebrada: await falha(v.reduzirFoto(new File(['não é png'], 'a.png', {type: 'image/png'}))),
      logoTipo: await falha(v.reduzirLogo(new File(['x'], 'a.tiff', {type: 'image/tiff'}))),
      logoGrande: await falha(
        v.reduzirLogo(new File([new Uint8Array(10_000_001)], 'a.png', {type: 'image/png'})),
      ),
      logoQuebrado: await falha(v.reduzirLogo(new File(['x'], 'a.png', {type: 'image/png'}))),
    };
  });
  expect(r).toEqual({
    // Transparent parts of a photo become white in the JPEG.
    foto: ['data:image/jpeg', 1600, 800, 255],
    pequena: ['data:image/jpeg', 640, 480, 255],
    camera: ['data:image/jpeg', 1600, 900, 255],
    // A logo keeps its transparency.
    logo: ['data:image/png', 800, 200, 0],
    logoPequeno: ['data:image/png', 390, 210, 255],
    naoImagem: 'Escolha uma imagem.',
    quebrada: 'Não foi possível abrir esta imagem.',
    logoTipo: 'Escolha uma imagem PNG, JPG, WebP, SVG ou BMP.',
    logoGrande: 'Imagem muito grande (máximo 10 MB).',
    logoQuebrado: 'Não foi possível abrir esta imagem.',
  });
});
