const moeda = new Intl.NumberFormat('pt-BR', {style: 'currency', currency: 'BRL'});

/** Centavos as Brazilian currency: R$ 1.234,56 (with a no-break space), -R$ 1,00. */
export function dinheiro(centavos: number): string {
  return moeda.format(centavos / 100);
}

/** Whether a payment method is the cash one: the method named "dinheiro", in any letter case. */
export function ehDinheiro(nomeForma: string | null | undefined): boolean {
  return (nomeForma ?? '').toLowerCase() === 'dinheiro';
}

/** Centavos as a number with two decimals, without the currency sign: 1.234,56. */
export function numeroBr(centavos: number): string {
  const negativo = centavos < 0;
  const abs = Math.abs(Math.trunc(centavos));
  const reais = String(Math.floor(abs / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const cents = String(abs % 100).padStart(2, '0');
  return `${negativo ? '-' : ''}${reais},${cents}`;
}
