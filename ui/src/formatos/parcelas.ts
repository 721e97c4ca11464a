import {dataBr, dataValida, somarMeses} from './datas';
import {dinheiro} from './dinheiro';

/** The most instalments a bill or a purchase's payable is split into (the core's bound). */
export const MAXIMO_PARCELAS = 60;

/** The refusal of an instalment count as typed, or '' for a whole count from 1 to 60. */
export function erroParcelas(n: number): string {
  return Number.isInteger(n) && n >= 1 && n <= MAXIMO_PARCELAS
    ? ''
    : `Número de parcelas deve ficar entre 1 e ${MAXIMO_PARCELAS}.`;
}

/** One instalment of a plan, as the core writes it into a payable. */
export interface ParcelaPlano {
  /** "i/n". */
  parcela: string;
  /** Centavos. */
  valor: number;
  /** YYYY-MM-DD. */
  vencimento: string;
}

/**
 * The plan the core makes of a payable (`parcelas_gerar`): the whole quotient in each instalment,
 * the first also taking the remainder (with the amount's sign, as C++ divides), and due dates a
 * month apart from the first, the day cut back in a shorter month. A count outside 1 to 60 makes
 * no plan.
 */
export function planoParcelas(valor: number, n: number, primeiro: string): ParcelaPlano[] {
  if (erroParcelas(n)) return [];
  const resto = valor % n;
  const base = (valor - resto) / n;
  return Array.from({length: n}, (_, i) => ({
    parcela: `${i + 1}/${n}`,
    valor: i === 0 ? base + resto : base,
    vencimento: somarMeses(primeiro, i),
  }));
}

/**
 * The line under a plan's fields, before its payables are made: "1× de R$ 248,34 e 2× de
 * R$ 248,33, a última em 15/03/2027." ("3× de R$ 100,00, …" when they are equal); '' for a single
 * instalment, no value, no date or a refused count.
 */
export function previaParcelas(valor: number, n: number, primeiro: string): string {
  if (n <= 1 || valor <= 0 || !dataValida(primeiro)) return '';
  const plano = planoParcelas(valor, n, primeiro);
  if (!plano.length) return '';
  const [primeira, outra] = plano;
  const valores =
    primeira.valor === outra.valor
      ? `${n}× de ${dinheiro(primeira.valor)}`
      : `1× de ${dinheiro(primeira.valor)} e ${n - 1}× de ${dinheiro(outra.valor)}`;
  return `${valores}, a última em ${dataBr(plano[n - 1].vencimento)}.`;
}
