const moeda = new Intl.NumberFormat('pt-BR', {style: 'currency', currency: 'BRL'});

/** Centavos as Brazilian currency: R$ 1.234,56 (with a no-break space), -R$ 1,00; zero unsigned. */
export function dinheiro(centavos: number): string {
  const reais = centavos / 100;
  // A negative zero (the sign of a difference that came out even) is written as zero.
  return moeda.format(reais === 0 ? 0 : reais);
}

/** A value taken away (fees, withdrawals) behind the minus sign: −R$ 1,00; zero has no sign. */
export function dinheiroMenos(centavos: number): string {
  return centavos === 0 ? dinheiro(0) : `−${dinheiro(centavos)}`;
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
  return `${negativo && abs > 0 ? '-' : ''}${reais},${cents}`;
}
