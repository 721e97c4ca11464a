// The pieces an area's commands are declared with: the argument object of each comes from the core's
// command table (gerado.ts), its answer from the area. What a save takes is its record as the core
// writes it, every field present: the area's `XIn extends CamposXIn` (narrowed where the page
// knows more), or the record itself where the core reads and writes the same one (`Cliente`). So
// a field the core adds to a record does not compile until every page that saves it sends it.

export interface Cmd<A extends object, R> {
  args: A;
  resposta: R;
}

/** The argument object of a command without arguments. */
export type SemArgs = Record<never, never>;

export type Id = number;
/** Integer centavos. */
export type Centavos = number;
/** Local date, YYYY-MM-DD. */
export type Data = string;
/** Local date and time, YYYY-MM-DD HH:MM:SS. */
export type DataHora = string;
