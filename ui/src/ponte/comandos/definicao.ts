// How an area declares its business commands: the argument object and the answer of each (types),
// and the argument keys in the wrapper's parameter order (values, so tests can compare them with
// the core's command table).

export interface Cmd<A extends object, R> {
  args: A;
  resposta: R;
}

/** The argument object of a command without arguments. */
export type SemArgs = Record<never, never>;

export type ChavesDe<T> = {
  [N in keyof T]: T[N] extends Cmd<infer A, unknown> ? readonly (keyof A & string)[] : never;
};

/** Checks, at compile time, that every command of T is listed with keys of its own arguments. */
export const declarar =
  <T>() =>
  (chaves: ChavesDe<T>): ChavesDe<T> =>
    chaves;

/** What a command takes: the keys K are required, any other key may be absent (its default). */
export type Entrada<T, K extends keyof T = never> = Partial<T> & Pick<T, K>;

export type Id = number;
/** Integer centavos. */
export type Centavos = number;
/** Local date, YYYY-MM-DD. */
export type Data = string;
/** Local date and time, YYYY-MM-DD HH:MM:SS. */
export type DataHora = string;
