// The pieces an area's commands are declared with: the argument object of each comes from the core's
// command table (gerado.ts), its answer from the area.

export interface Cmd<A extends object, R> {
  args: A;
  resposta: R;
}

/** The argument object of a command without arguments. */
export type SemArgs = Record<never, never>;

/** What a command takes: the keys K are required, any other key may be absent (its default). */
export type Entrada<T, K extends keyof T = never> = Partial<T> & Pick<T, K>;

export type Id = number;
/** Integer centavos. */
export type Centavos = number;
/** Local date, YYYY-MM-DD. */
export type Data = string;
/** Local date and time, YYYY-MM-DD HH:MM:SS. */
export type DataHora = string;
