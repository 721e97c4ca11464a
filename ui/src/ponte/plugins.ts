// The program's desktop services: start with the session, opening links and files, file dialogs.
import {invocar} from './invocar';

/** Options of the open dialog. */
export interface OpcoesDialogoAbrir {
  title?: string;
  defaultPath?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: {name: string; extensions: string[]}[];
}

export const PLUGIN_AUTOSTART_ESTADO = 'plugin_autostart_estado';
export const PLUGIN_AUTOSTART_LIGAR = 'plugin_autostart_ligar';
export const PLUGIN_AUTOSTART_DESLIGAR = 'plugin_autostart_desligar';
export const PLUGIN_ABRIR_LINK = 'plugin_abrir_link';
export const PLUGIN_REVELAR = 'plugin_revelar';
export const PLUGIN_DIALOGO_ABRIR = 'plugin_dialogo_abrir';

export const plugins = {
  iniciarComSistemaAtivo: () => invocar<boolean>(PLUGIN_AUTOSTART_ESTADO),
  iniciarComSistemaLigar: async (): Promise<void> => {
    await invocar(PLUGIN_AUTOSTART_LIGAR);
  },
  iniciarComSistemaDesligar: async (): Promise<void> => {
    await invocar(PLUGIN_AUTOSTART_DESLIGAR);
  },
  /** Every outside link opens this way, with the system's default program. */
  abrirLink: async (url: string): Promise<void> => {
    await invocar(PLUGIN_ABRIR_LINK, {url});
  },
  revelarNaPasta: async (caminhos: string | string[]): Promise<void> => {
    await invocar(PLUGIN_REVELAR, {paths: Array.isArray(caminhos) ? caminhos : [caminhos]});
  },
  /** The chosen path, or null when the user cancels. */
  dialogoAbrir: (options: OpcoesDialogoAbrir) =>
    invocar<string | null>(PLUGIN_DIALOGO_ABRIR, {options: Object.freeze({...options})}),
};
