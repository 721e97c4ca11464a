// Error texts and machine prefixes the page branches on.

export const PREFIXO_SERVIDOR_INDISPONIVEL = 'SERVIDOR_INDISPONIVEL';
export const PREFIXO_SESSAO_EXPIRADA = 'SESSAO_EXPIRADA';
/**
 * The computer at the terminal's server address proved it is another server of this program (a
 * replaced computer, another shop's): nothing was sent to it, and the clerk is asked whether to
 * connect to it.
 */
export const PREFIXO_OUTRO_SERVIDOR = 'OUTRO_SERVIDOR';
/**
 * A write refused because an earlier request under its key, with other arguments, was recorded (the
 * cart edited after a doubtful sale): "REGISTRADO_ANTES:<id>: <text>", the id of what it recorded
 * when it names one.
 */
export const PREFIXO_REGISTRADO_ANTES = 'REGISTRADO_ANTES';

export const EVENTO_SERVIDOR_INDISPONIVEL = 'zevuruz-servidor-indisponivel';
export const EVENTO_SESSAO_EXPIRADA = 'zevuruz-sessao-expirada';
export const EVENTO_OUTRO_SERVIDOR = 'zevuruz-outro-servidor';

/**
 * The guards' sentence when no one is logged in: the core gives it without a prefix when it holds no
 * session for a page that still shows one (a terminal whose token another call's answer cleared).
 */
export const TEXTO_SESSAO_EXPIRADA = 'Sessão expirada. Entre novamente.';

export const ERRO_PONTE_INDISPONIVEL = 'Não foi possível falar com o programa.';
export const ERRO_RESPOSTA_INVALIDA = 'O programa deu uma resposta inválida.';

const PREFIXOS = [
  PREFIXO_SERVIDOR_INDISPONIVEL,
  PREFIXO_SESSAO_EXPIRADA,
  PREFIXO_REGISTRADO_ANTES,
  PREFIXO_OUTRO_SERVIDOR,
] as const;

/** What a screen says for a failure whose text is a machine prefix and nothing more. */
const SEM_FRASE: Record<(typeof PREFIXOS)[number], string> = {
  SERVIDOR_INDISPONIVEL:
    'Servidor indisponível. Confira se o computador servidor está ligado e com o Zantu OS aberto.',
  SESSAO_EXPIRADA: TEXTO_SESSAO_EXPIRADA,
  REGISTRADO_ANTES:
    'O pedido anterior já foi registrado antes da alteração. Confira antes de repetir.',
  OUTRO_SERVIDOR: 'O computador no endereço do servidor é outro servidor, e não o deste terminal.',
};

const REGISTRADO_ANTES = /^REGISTRADO_ANTES(?::(\d+))?(?::|$)/;

/**
 * The text without the machine prefixes it starts with, however they are followed: a direct call
 * keeps them (`rede_info_servidor`, `rede_desconectar`), and no screen may show one.
 */
export function semPrefixoMaquina(texto: string): string {
  let resto = texto;
  for (;;) {
    const prefixo = PREFIXOS.find((p) => resto.startsWith(p));
    if (!prefixo) return resto;
    const marca = prefixo === PREFIXO_REGISTRADO_ANTES ? REGISTRADO_ANTES.exec(resto) : null;
    const frase = resto.slice(marca ? marca[0].length : prefixo.length).replace(/^:?\s*/, '');
    if (!frase) return SEM_FRASE[prefixo];
    resto = frase;
  }
}

/** The text a screen shows for any caught value, never with a machine prefix. */
export function mensagemErro(e: unknown): string {
  if (typeof e === 'string') return semPrefixoMaquina(e);
  if (e instanceof Error) return semPrefixoMaquina(e.message);
  return semPrefixoMaquina(String(e));
}

/**
 * Whether the failure says that an earlier request of the same action was recorded before it was
 * changed, and the id of what it recorded (null when the answer names none).
 */
export function registradoAntes(e: unknown): {id: number | null} | null {
  const m = REGISTRADO_ANTES.exec(typeof e === 'string' ? e : e instanceof Error ? e.message : '');
  return m ? {id: m[1] === undefined ? null : Number(m[1])} : null;
}

/** Whether the failure says that another server answers at the terminal's server address. */
export function outroServidor(e: unknown): boolean {
  return (typeof e === 'string' ? e : e instanceof Error ? e.message : '').startsWith(
    PREFIXO_OUTRO_SERVIDOR,
  );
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
 * How a failed call in the user's session reaches the page: the events of its machine prefix (the
 * prefix alone is enough; the guards' sentence alone also says that the session ended) and the text
 * without one leading prefix (only when followed by ": ").
 */
export function lerFalha(v: unknown): FalhaLida {
  const bruto = typeof v === 'string' ? v : String(v);
  const eventos: string[] = [];
  if (bruto.startsWith(PREFIXO_SERVIDOR_INDISPONIVEL)) eventos.push(EVENTO_SERVIDOR_INDISPONIVEL);
  if (bruto.startsWith(PREFIXO_SESSAO_EXPIRADA) || bruto === TEXTO_SESSAO_EXPIRADA) {
    eventos.push(EVENTO_SESSAO_EXPIRADA);
  }
  if (bruto.startsWith(PREFIXO_OUTRO_SERVIDOR)) eventos.push(EVENTO_OUTRO_SERVIDOR);
  let texto = removerPrefixo(bruto, PREFIXO_SERVIDOR_INDISPONIVEL);
  if (texto === bruto) texto = removerPrefixo(bruto, PREFIXO_SESSAO_EXPIRADA);
  return {texto, eventos};
}
