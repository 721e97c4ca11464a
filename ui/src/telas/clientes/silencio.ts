// Lists that load silently: a failure leaves them empty.

export function carregarEmSilencio<T>(pedido: Promise<T[]>): Promise<T[]> {
  return pedido.catch(() => []);
}
