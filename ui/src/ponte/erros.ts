// Error texts and machine prefixes the page branches on.

export const PREFIXO_SERVIDOR_INDISPONIVEL = 'SERVIDOR_INDISPONIVEL';
export const PREFIXO_SESSAO_EXPIRADA = 'SESSAO_EXPIRADA';

export const EVENTO_SERVIDOR_INDISPONIVEL = 'zevuruz-servidor-indisponivel';
export const EVENTO_SESSAO_EXPIRADA = 'zevuruz-sessao-expirada';

export const ERRO_PONTE_INDISPONIVEL = 'Não foi possível falar com o programa.';
export const ERRO_RESPOSTA_INVALIDA = 'O programa deu uma resposta inválida.';

/** The text a screen shows for any caught value. */
export function mensagemErro(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** Removes `prefixo` followed by ": " when the text starts with exactly that. */
export function removerPrefixo(texto: string, prefixo: string): string {
  const marca = `${prefixo}: `;
  return texto.startsWith(marca) ? texto.slice(marca.length) : texto;
}

export interface FalhaLida {
  /** The text the calling screen receives. */
  texto: string;
  /** The window events to dispatch before the text reaches the screen. */
  eventos: string[];
}

/**
 * How a failed business call reaches the page: the events of its machine prefix (the prefix alone
 * is enough) and the text without one leading prefix (only when followed by ": ").
 */
export function lerFalha(v: unknown): FalhaLida {
  const bruto = typeof v === 'string' ? v : String(v);
  const eventos: string[] = [];
  if (bruto.startsWith(PREFIXO_SERVIDOR_INDISPONIVEL)) eventos.push(EVENTO_SERVIDOR_INDISPONIVEL);
  if (bruto.startsWith(PREFIXO_SESSAO_EXPIRADA)) eventos.push(EVENTO_SESSAO_EXPIRADA);
  let texto = removerPrefixo(bruto, PREFIXO_SERVIDOR_INDISPONIVEL);
  if (texto === bruto) texto = removerPrefixo(bruto, PREFIXO_SESSAO_EXPIRADA);
  return {texto, eventos};
}
