// The paper chosen for service-order documents, remembered in the browser storage.
import type {FormatoDoc} from './DocumentoImpresso';

export const CHAVE_FORMATO_OS = 'zevuruz-formato-os';

export function formatoGuardado(): FormatoDoc {
  try {
    return localStorage.getItem(CHAVE_FORMATO_OS) === 'cupom' ? 'cupom' : 'a4';
  } catch {
    return 'a4';
  }
}

export function guardarFormato(f: FormatoDoc): void {
  try {
    localStorage.setItem(CHAVE_FORMATO_OS, f);
  } catch {
    // Storage refused (private mode, full): the choice lasts for this dialog only.
  }
}
