import type {ItemCatalogo} from '../../ponte';

/** A product's available stock: red below zero, in the warning colour below the minimum. */
export function SaldoItem({
  item,
}: {
  item: Pick<
    ItemCatalogo,
    'controla_estoque' | 'disponivel' | 'fisico' | 'reservado' | 'estoque_minimo' | 'unidade'
  >;
}) {
  if (!item.controla_estoque) return <span class="suave">—</span>;
  const baixo = item.disponivel < item.estoque_minimo;
  const classe = item.disponivel < 0 ? 'est-negativo' : baixo ? 'est-baixo' : '';
  return (
    <span
      class={classe}
      title={`Físico ${item.fisico} · reservado ${item.reservado} · mínimo ${item.estoque_minimo}`}
    >
      {item.disponivel} {item.unidade.toLowerCase()}
      {baixo && ' ⚠'}
    </span>
  );
}
