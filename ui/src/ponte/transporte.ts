// The two roads to the core: the program's Qt web channel, and the test harness's
// `POST /ponte/<command>` when the page runs without the program around it.
import {ERRO_PONTE_INDISPONIVEL, ERRO_RESPOSTA_INVALIDA} from './erros';

export type Argumentos = Record<string, unknown>;
/** Options of one call, handed to the transport as they are. */
export type OpcoesChamada = Record<string, unknown>;
export type Transporte = (
  nome: string,
  args: Argumentos,
  opcoes?: OpcoesChamada,
) => Promise<unknown>;

interface SinalQt<A extends unknown[]> {
  connect(f: (...a: A) => void): void;
}

/** The program's bridge object on the channel: a call's id is a text, given back unchanged. */
interface ObjetoPonte {
  invocar(id: string, nome: string, argsJson: string): void;
  concluido: SinalQt<[id: string, ok: boolean, json: string]>;
}

interface CanalQt {
  objects: Record<string, ObjetoPonte | undefined>;
}

declare global {
  interface Window {
    qt?: {webChannelTransport?: unknown};
    QWebChannel?: new (transporte: unknown, pronto: (canal: CanalQt) => void) => unknown;
  }
}

/** The name under which the program registers its bridge object. */
export const OBJETO_PONTE = 'ponte';

function carregarScript(src: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = src;
    s.onload = () => resolve();
    s.onerror = () => reject(ERRO_PONTE_INDISPONIVEL);
    document.head.appendChild(s);
  });
}

function lerJson(texto: string): unknown {
  try {
    return JSON.parse(texto);
  } catch {
    throw ERRO_RESPOSTA_INVALIDA;
  }
}

interface Pendente {
  resolve: (v: unknown) => void;
  reject: (e: unknown) => void;
}

export function transporteQt(transporteCanal: unknown): Transporte {
  const pendentes = new Map<string, Pendente>();
  let proximo = 1;
  const objeto: Promise<ObjetoPonte> = (async () => {
    if (!window.QWebChannel) await carregarScript('/qwebchannel.js');
    const Canal = window.QWebChannel;
    if (!Canal) throw ERRO_PONTE_INDISPONIVEL;
    const canal = await new Promise<CanalQt>((resolve) => new Canal(transporteCanal, resolve));
    const obj = canal.objects[OBJETO_PONTE] ?? Object.values(canal.objects)[0];
    if (!obj) throw ERRO_PONTE_INDISPONIVEL;
    obj.concluido.connect((id, ok, json) => {
      const p = pendentes.get(id);
      if (!p) return;
      pendentes.delete(id);
      let valor: unknown;
      try {
        valor = lerJson(json);
      } catch (e) {
        // A failure's text may arrive bare instead of as a JSON string.
        if (ok) p.reject(e);
        else p.reject(json);
        return;
      }
      if (ok) p.resolve(valor);
      else p.reject(typeof valor === 'string' ? valor : json);
    });
    return obj;
  })();
  return async (nome, args) => {
    const obj = await objeto;
    const id = String(proximo++);
    return new Promise((resolve, reject) => {
      pendentes.set(id, {resolve, reject});
      obj.invocar(id, nome, JSON.stringify(args));
    });
  };
}

export const transporteHttp: Transporte = async (nome, args) => {
  const resposta = await fetch(`/ponte/${encodeURIComponent(nome)}`, {
    method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify(args),
  });
  const corpo = lerJson(await resposta.text());
  if (corpo && typeof corpo === 'object') {
    if ('erro' in corpo) throw (corpo as {erro: unknown}).erro;
    if ('ok' in corpo) return (corpo as {ok: unknown}).ok;
  }
  throw ERRO_RESPOSTA_INVALIDA;
};

let escolhido: Transporte | null = null;

/** The Qt channel when the program provides one, else the harness's HTTP road. */
export function transporte(): Transporte {
  if (!escolhido) {
    const canal = typeof window !== 'undefined' ? window.qt?.webChannelTransport : undefined;
    escolhido = canal ? transporteQt(canal) : transporteHttp;
  }
  return escolhido;
}

/** Replaces the road (unit tests). */
export function definirTransporte(t: Transporte | null): void {
  escolhido = t;
}
