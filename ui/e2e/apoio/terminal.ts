// A terminal whose server the test plays: the page's network commands answered by routes, the
// business commands still run by the harness on its own data.
import type {Page} from 'playwright-core';

import type {InfoServidor} from '../../src/ponte';
import type {Ponte} from './ambiente';

export const ENDERECO_SERVIDOR = '192.168.0.10:7420';

export const INFO_SERVIDOR: InfoServidor = {
  produto: 'zevuruz',
  versao: '1.0.0',
  empresa: 'Oficina Modelo',
  porta: 7420,
};

export interface TerminalFingido {
  /** The mode `rede_local` reports, asked on each call (null once the terminal left its server). */
  modo?: () => 'terminal' | null;
  /** What `rede_info_servidor` answers, asked on each call: the server's identity or an error. */
  info?: () => {ok: InfoServidor} | {erro: string};
}

export async function fingirTerminal(
  pagina: Page,
  ponte: Ponte,
  {modo = () => 'terminal', info = () => ({ok: INFO_SERVIDOR})}: TerminalFingido = {},
): Promise<void> {
  await pagina.route(`${ponte.url}/ponte/rede_local`, (r) =>
    r.fulfill({
      json: {
        ok: {
          modo: modo(),
          servidor: ENDERECO_SERVIDOR,
          porta: 7420,
          rodando: false,
          ip: null,
          nome_computador: 'CAIXA',
          versao: '1.0.0',
        },
      },
    }),
  );
  await pagina.route(`${ponte.url}/ponte/rede_info_servidor`, (r) => r.fulfill({json: info()}));
}
