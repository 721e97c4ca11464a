// What the shell and its screens agree on: the ids it knows the screens by and what it gives each.
export type IdTela =
  | 'inicio'
  | 'os'
  | 'pdv'
  | 'clientes'
  | 'equipamentos'
  | 'catalogo'
  | 'estoque'
  | 'compras'
  | 'fornecedores'
  | 'financeiro'
  | 'comissoes'
  | 'relatorios'
  | 'empresa'
  | 'config_os'
  | 'textos'
  | 'backup'
  | 'rede'
  | 'usuarios'
  | 'sobre';

/** What every screen of the shell is given. */
export interface PropsTela {
  irPara: (tela: IdTela) => void;
}
