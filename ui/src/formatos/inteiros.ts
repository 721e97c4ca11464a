// The numbers of a free text that are read as one token, so that a line never breaks inside one.

const INTEIRO = new RegExp(
  '(' +
    [
      /[−-]?R\$\s?\d[\d.]*,\d{2}/, // money
      /\d{2}\.\d{3}\.\d{3}\/\d{4}-\d{2}/, // CNPJ
      /\d{3}\.\d{3}\.\d{3}-\d{2}/, // CPF
      /\(\d{2}\)\s?\d{4,5}-\d{4}/, // telephone
      /\d{2}\/\d{2}\/\d{4}/, // date
      /\d{4}-\d{2}-\d{2}/, // date as stored
    ]
      .map((r) => r.source)
      .join('|') +
    ')',
  'g',
);

/** A free text in pieces: the even ones are plain text, the odd ones the tokens between them. */
export function pedacosTexto(texto: string): string[] {
  return texto.split(INTEIRO);
}
