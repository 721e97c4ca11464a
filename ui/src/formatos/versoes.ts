/** Negative, zero or positive as version `a` is older, the same or newer than `b` ("1.0.10"). */
export function compararVersoes(a: string, b: string): number {
  const pa = a.split('.');
  const pb = b.split('.');
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    if (pa[i] === undefined) return -1;
    if (pb[i] === undefined) return 1;
    const numeros = /^\d+$/.test(pa[i]) && /^\d+$/.test(pb[i]);
    const c = numeros ? Number(pa[i]) - Number(pb[i]) : pa[i] < pb[i] ? -1 : pa[i] > pb[i] ? 1 : 0;
    if (c !== 0) return Math.sign(c);
  }
  return 0;
}
