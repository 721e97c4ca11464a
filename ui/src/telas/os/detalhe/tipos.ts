import type {DadosOs, OsDetalhe, Perfil} from '../../../ponte';

/**
 * Runs an action that changes the order: clears the boxes, runs it, loads the order again and shows
 * the success text; answers whether it worked (a failure is in the screen's error box).
 */
export type Acao = (acao: () => Promise<unknown>, ok?: string) => Promise<boolean>;

/** What every tab of the detail receives. */
export interface PropsAba {
  os: OsDetalhe;
  edicao: DadosOs;
  setEdicao: (d: DadosOs) => void;
  acao: Acao;
  /** True while an action runs: buttons that create or pay something wait for it. */
  ocupado: boolean;
  perfil: Perfil;
  /** Raised by every load of the order. */
  cargas: number;
  /** Loads the order again (after a call made outside the runner). */
  recarregar: () => Promise<boolean>;
}
