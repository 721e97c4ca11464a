// The page's look: the theme and light or dark mode kept under `zantu-aparencia`.

export type Tema = 'azul' | 'verde' | 'roxo';
export type ModoTema = 'claro' | 'escuro' | 'sistema';

export const CHAVE_APARENCIA = 'zantu-aparencia';
const TEMAS: readonly Tema[] = ['azul', 'verde', 'roxo'];
const MODOS: readonly ModoTema[] = ['claro', 'escuro', 'sistema'];

export interface Aparencia {
  tema: Tema;
  modo: ModoTema;
}

export function lerAparencia(texto: string | null): Aparencia {
  let v: unknown = {};
  try {
    if (texto !== null) v = JSON.parse(texto);
  } catch {
    v = {};
  }
  const o = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  return {
    tema: TEMAS.includes(o.tema as Tema) ? (o.tema as Tema) : 'azul',
    modo: MODOS.includes(o.modo as ModoTema) ? (o.modo as ModoTema) : 'claro',
  };
}

function guardada(): string | null {
  try {
    return localStorage.getItem(CHAVE_APARENCIA);
  } catch {
    return null;
  }
}

/** Applies the stored look now and follows the system's dark preference when asked to. */
export function aplicarTema(): void {
  const escuro = window.matchMedia('(prefers-color-scheme: dark)');
  const aplicar = (inicio: boolean) => {
    const {tema, modo} = lerAparencia(guardada());
    if (!inicio && modo !== 'sistema') return;
    const raiz = document.documentElement;
    raiz.dataset.tema = tema;
    raiz.dataset.modo =
      modo === 'escuro' || (modo === 'sistema' && escuro.matches) ? 'escuro' : 'claro';
  };
  aplicar(true);
  escuro.addEventListener('change', () => aplicar(false));
}
