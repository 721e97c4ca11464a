import type {
  DadosOs,
  Escritas,
  Id,
  OsDetalhe,
  OsItemIn,
  Perfil,
  RecebimentoIn,
  TecnicoIn,
} from '../../../ponte';

/**
 * What the tabs' buttons do to the order. Each runs one at a time with the detail's other actions,
 * and loads the order again once it worked; a failure is in the screen's error box unless said.
 */
export interface AcoesOs {
  salvarTecnico: (t: TecnicoIn) => void;
  removerTecnico: (usuarioId: Id) => void;
  /** Saves a line of the estimate: null once saved, else the failure's text (empty: not run). */
  salvarItem: (x: OsItemIn) => Promise<string | null>;
  /** Removes a line of the estimate; a failure throws its text (the confirmation shows it). */
  excluirItem: (c: Escritas, id: Id) => Promise<void>;
  /** Adds a payment with that success text; whether it was registered. */
  lancarPagamento: (r: RecebimentoIn, ok: string) => Promise<boolean>;
  excluirPagamento: (id: Id) => void;
}

/** What every tab of the detail receives. */
export interface PropsAba {
  os: OsDetalhe;
  edicao: DadosOs;
  setEdicao: (d: DadosOs) => void;
  acoes: AcoesOs;
  /** True while an action runs: buttons that create or pay something wait for it. */
  ocupado: boolean;
  perfil: Perfil;
  /** Raised by every load of the order. */
  cargas: number;
}
