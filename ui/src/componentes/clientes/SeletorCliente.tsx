// Client picker: search by name, document or phone and choose one.
import type {Cliente, Id} from '../../ponte';

export function SeletorCliente(_p: {
  id: Id;
  aoEscolher: (c: Cliente | null) => void;
  autoFocus?: boolean;
}) {
  return null;
}
