import {afterEach, describe, expect, it, vi} from 'vitest';

import {
  contagem,
  corSegura,
  cpfCnpjValido,
  dataBr,
  dataHoraBr,
  dataIso,
  diasAte,
  dinheiro,
  dinheiroMenos,
  ehDinheiro,
  erroData,
  erroParcelas,
  hoje,
  imagemSegura,
  inicioMes,
  mascaraCep,
  mascaraCpfCnpj,
  mascaraTelefone,
  numeroBr,
  numeroOs,
  pedacosTexto,
  soDigitos,
  somarMeses,
  tamanhoArquivo,
  tamanhoFoto,
  tamanhoMiniatura,
  tamanhoLogo,
  tipoDocumento,
  ufs,
} from '.';

const NBSP = '\u00a0';

describe('dinheiro', () => {
  it.each([
    [123456, `R$${NBSP}1.234,56`],
    [-100, `-R$${NBSP}1,00`],
    [0, `R$${NBSP}0,00`],
    [5, `R$${NBSP}0,05`],
    [100000000, `R$${NBSP}1.000.000,00`],
    [999999999999, `R$${NBSP}9.999.999.999,99`],
    // The even result of a difference: no sign on zero.
    [-0, `R$${NBSP}0,00`],
  ])('%i centavos -> %s', (c, texto) => expect(dinheiro(c)).toBe(texto));

  it.each([
    [150, `−R$${NBSP}1,50`],
    [0, `R$${NBSP}0,00`],
    [-0, `R$${NBSP}0,00`],
  ])('dinheiroMenos %i -> %s', (c, texto) => expect(dinheiroMenos(c)).toBe(texto));

  it.each([
    [0, '0,00'],
    [5, '0,05'],
    [50, '0,50'],
    [123456, '1.234,56'],
    [999999999999, '9.999.999.999,99'],
    [-12345, '-123,45'],
    [-50, '-0,50'],
    [-0, '0,00'],
  ])('numeroBr %i -> %s', (c, texto) => expect(numeroBr(c)).toBe(texto));

  it('change is for the method named dinheiro, in any letter case', () => {
    expect(['Dinheiro', 'DINHEIRO', 'PIX', 'Dinheiro ', null, undefined].map(ehDinheiro)).toEqual([
      true,
      true,
      false,
      false,
      false,
      false,
    ]);
  });
});

describe('erroParcelas', () => {
  const RECUSA = 'Número de parcelas deve ficar entre 1 e 60.';
  it.each([
    [1, ''],
    [12, ''],
    [60, ''],
    [61, RECUSA],
    // A slip of the keyboard is refused, not turned into 60.
    [215012027, RECUSA],
    [0, RECUSA],
    [-3, RECUSA],
    [2.5, RECUSA],
  ])('%d -> "%s"', (n, texto) => expect(erroParcelas(n)).toBe(texto));
});

describe('contagem', () => {
  it.each([
    [0, '0 OS entregues'],
    [1, '1 OS entregue'],
    [2, '2 OS entregues'],
  ])('%i -> %s', (n, texto) => expect(contagem(n, 'OS entregue', 'OS entregues')).toBe(texto));
});

describe('dates', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['2026-01-15', ''],
    ['2024-02-29', ''],
    ['', 'Informe a data.'],
    // A year of five digits, as a date field lets one be typed, is refused as the core does.
    ['12026-01-15', 'Data inválida: 12026-01-15'],
    ['2023-02-29', 'Data inválida: 2023-02-29'],
    ['2026-13-01', 'Data inválida: 2026-13-01'],
    ['2026-1-5', 'Data inválida: 2026-1-5'],
    ['0000-01-01', 'Data inválida: 0000-01-01'],
  ])('erroData(%j) = %j', (texto, erro) => expect(erroData(texto)).toBe(erro));

  const agora = (texto: string) => {
    vi.useFakeTimers({toFake: ['Date']});
    vi.setSystemTime(new Date(texto));
  };

  it.each([
    ['2024-01-31', 1, '2024-02-29'],
    ['2023-01-31', 1, '2023-02-28'],
    ['2024-03-31', -1, '2024-02-29'],
    ['2024-12-15', 1, '2025-01-15'],
    ['2024-01-15', -1, '2023-12-15'],
    ['2024-05-31', 12, '2025-05-31'],
    ['2024-02-29', 12, '2025-02-28'],
    ['2024-06-10', 0, '2024-06-10'],
    ['2024-01-31', -25, '2021-12-31'],
  ])('somarMeses(%s, %i) = %s', (data, n, esperado) => expect(somarMeses(data, n)).toBe(esperado));

  it.each([
    ['2024-03-05', '05/03/2024'],
    ['2024-03', '03/2024'],
    ['', ''],
  ])('dataBr(%s) = %s', (data, esperado) => expect(dataBr(data)).toBe(esperado));

  it.each([
    ['2024-03-05 14:07:09', '05/03/2024 14:07'],
    ['2024-03-05', '05/03/2024'],
    ['', ''],
    [null, ''],
  ])('dataHoraBr(%s) = %s', (texto, esperado) => expect(dataHoraBr(texto)).toBe(esperado));

  it('hoje, inicioMes and dataIso are local dates', () => {
    // 01:30 UTC on the 1st is still the 31st in São Paulo (UTC-3).
    agora('2024-02-01T01:30:00Z');
    expect(hoje()).toBe('2024-01-31');
    expect(inicioMes()).toBe('2024-01-01');
    expect(dataIso(new Date(2024, 0, 5, 23, 59))).toBe('2024-01-05');
  });

  it.each([
    // São Paulo's clock moved forward at midnight on 2018-11-04 and back on 2019-02-17.
    ['2018-11-03T12:00:00-03:00', '2018-11-04', 1],
    ['2018-11-04T12:00:00-02:00', '2018-11-03', -1],
    ['2019-02-16T23:30:00-02:00', '2019-02-17', 1],
    ['2019-02-17T00:30:00-03:00', '2019-02-16', -1],
    ['2024-06-10T08:00:00-03:00', '2024-06-10', 0],
    ['2024-06-10T08:00:00-03:00', '2024-07-10', 30],
    ['2024-06-10T23:59:00-03:00', '2023-06-10', -366],
  ])('diasAte at %s of %s = %i', (instante, data, dias) => {
    // The cases mean something only where the clock changed on those days.
    expect(new Date(2018, 10, 3, 12).getTimezoneOffset()).toBe(180);
    expect(new Date(2018, 10, 4, 12).getTimezoneOffset()).toBe(120);
    agora(instante);
    expect(diasAte(data)).toBe(dias);
  });
});

describe('numbers and documents', () => {
  it.each([
    [42, '000042'],
    [0, '000000'],
    [123456, '123456'],
    [1234567, '1234567'],
  ])('numeroOs(%i) = %s', (n, texto) => expect(numeroOs(n)).toBe(texto));

  it.each([
    ['(11) 9 1234-5678', '11912345678'],
    ['abc', ''],
    ['１２3', '3'],
  ])('soDigitos(%s) = %s', (t, d) => expect(soDigitos(t)).toBe(d));

  it.each([
    ['123.456.789-09', 'CPF'],
    ['12345678000195', 'CNPJ'],
    ['', 'CNPJ'],
    ['12.ABC.345/01DE-35', 'CNPJ'],
    // Eleven digits and a letter: the letter makes it a CNPJ.
    ['123.456.789-0A9', 'CNPJ'],
  ])('tipoDocumento(%s) = %s', (t, tipo) => expect(tipoDocumento(t)).toBe(tipo));

  it.each([
    ['', ''],
    ['1', '1'],
    ['123', '123'],
    ['1234', '123.4'],
    ['1234567', '123.456.7'],
    ['1234567890', '123.456.789-0'],
    ['12345678901', '123.456.789-01'],
    ['123456789012', '12.345.678/9012'],
    ['1234567890123', '12.345.678/9012-3'],
    ['12345678000195', '12.345.678/0001-95'],
    ['123456780001951234', '12.345.678/0001-95'],
    ['12.345.678/0001-95', '12.345.678/0001-95'],
    // Letters are kept, upper-cased, in the twelve body characters, and make the text a CNPJ.
    ['12abc34501de35', '12.ABC.345/01DE-35'],
    ['12.ABC.345/01DE-35', '12.ABC.345/01DE-35'],
    ['1', '1'],
    ['a', 'A'],
    ['12a', '12.A'],
    ['12ABC345', '12.ABC.345'],
    ['12ABC34501DE', '12.ABC.345/01DE'],
    // No letter in the two check positions.
    ['12ABC34501DEX3Y5', '12.ABC.345/01DE-35'],
    ['abc 123.456', 'AB.C12.345/6'],
    // Only ASCII letters count.
    ['ÇÃ ß 1', '1'],
  ])('mascaraCpfCnpj(%s) = %s', (t, m) => expect(mascaraCpfCnpj(t)).toBe(m));

  it.each([
    ['', ''],
    ['1', '(1'],
    ['11', '(11'],
    ['119', '(11) 9'],
    ['1199', '(11) 99'],
    ['111234', '(11) 1234'],
    ['1112345', '(11) 1234-5'],
    ['1112345678', '(11) 1234-5678'],
    ['11912345678', '(11) 9 1234-5678'],
    ['119123456789', '(11) 9 1234-5678'],
    ['(11) 9 1234-5678', '(11) 9 1234-5678'],
    // A foreign number keeps its "+" and its digits, up to fifteen.
    ['+33612345678', '+33612345678'],
    [' +33 6 12 34 56 78', '+33612345678'],
    ['+1 (555) 123-4567', '+15551234567'],
    ['+', '+'],
    ['+1234567890123456789', '+123456789012345'],
    ['55+11', '(55) 11'],
  ])('mascaraTelefone(%s) = %s', (t, m) => expect(mascaraTelefone(t)).toBe(m));

  it.each([
    ['', ''],
    ['12345', '12345'],
    ['123456', '12345-6'],
    ['12345678', '12345-678'],
    ['123456789', '12345-678'],
  ])('mascaraCep(%s) = %s', (t, m) => expect(mascaraCep(t)).toBe(m));

  it.each([
    ['529.982.247-25', true],
    ['52998224725', true],
    ['529.982.247-24', false],
    ['111.111.111-11', false],
    ['000.000.000-00', false],
    ['11.222.333/0001-81', true],
    ['11222333000181', true],
    ['11.222.333/0001-80', false],
    ['00.000.000/0000-00', false],
    ['', false],
    ['1234567890', false],
    ['123456789012', false],
    ['5299822472', false],
    // Its first check sum lands on 10, which counts as 0.
    ['100.000.001-08', true],
    ['100.000.001-18', false],
    ['123.456.789-09', true],
    ['12.ABC.345/01DE-35', true],
    ['12ABC34501DE35', true],
    ['12.abc.345/01de-35', true],
    ['ABCDEFGHIJKL80', true],
    ['12.ABC.345/01DE-36', false],
    ['12.ABC.345/01DE-3', false],
    ['12.ABC.345/01DE-3A', false],
    ['CNPJ 12.ABC.345/01DE-35', false],
    // Fourteen digits with stray letters: judged by the digits, as before.
    ['cnpj 11.222.333/0001-81', true],
  ])('cpfCnpjValido(%s) = %s', (t, v) => expect(cpfCnpjValido(t)).toBe(v));

  it('ufs: the 27 codes in the order offered', () => {
    expect(ufs).toHaveLength(27);
    expect(ufs.slice(0, 4)).toEqual(['AC', 'AL', 'AP', 'AM']);
    expect(ufs.slice(-3)).toEqual(['SC', 'SP', 'SE', 'TO'].slice(-3));
    expect(new Set(ufs).size).toBe(27);
  });
});

describe('picture sizes', () => {
  // A photo: its longer side at most 1600. A thumbnail: covers 360 × 240. A logo: within 800 × 400.
  // None is ever enlarged.
  it.each([
    [tamanhoFoto, 3200, 1600, 1600, 800],
    [tamanhoFoto, 1600, 3200, 800, 1600],
    [tamanhoFoto, 800, 600, 800, 600],
    [tamanhoFoto, 4000, 3001, 1600, 1200],
    [tamanhoFoto, 1601, 3, 1600, 3],
    [tamanhoMiniatura, 1600, 1200, 360, 270],
    [tamanhoMiniatura, 1200, 1600, 360, 480],
    [tamanhoMiniatura, 1600, 400, 960, 240],
    [tamanhoMiniatura, 300, 200, 300, 200],
    [tamanhoMiniatura, 5000, 1, 5000, 1],
    [tamanhoLogo, 390, 210, 390, 210],
    [tamanhoLogo, 1600, 400, 800, 200],
    [tamanhoLogo, 800, 1600, 200, 400],
    [tamanhoLogo, 0, 0, 800, 400],
    [tamanhoLogo, 10000, 1, 800, 1],
    [tamanhoLogo, 1, 10000, 1, 400],
  ])('%o %ix%i -> %ix%i', (tamanho, l, a, l2, a2) =>
    expect(tamanho({largura: l, altura: a})).toEqual({largura: l2, altura: a2}),
  );
});

describe('values that reach attributes', () => {
  it.each([
    ['data:image/png;base64,iVBOR', true],
    ['data:image/svg+xml;base64,PHN2Zz4=', true],
    ['data:image/jpeg;base64,/9j/', true],
    ['data:text/html;base64,PGgxPg==', false],
    ['javascript:alert(1)', false],
    ['https://exemplo.com/logo.png', false],
    ['data:image/png,raw', false],
    ['', false],
  ])('imagemSegura(%s) accepts: %s', (url, ok) => expect(imagemSegura(url) === url).toBe(ok));

  it.each([
    ['#2563eb', true],
    ['#ABCDEF', true],
    ['#abc', false],
    ['red', false],
    ['#2563eb;background:url(x)', false],
    ['', false],
  ])('corSegura(%s) accepts: %s', (cor, ok) => expect(corSegura(cor) === cor).toBe(ok));
});

describe('tamanhoArquivo', () => {
  it.each([
    [0, '1 KB'],
    [400, '1 KB'],
    [999_999, '1000 KB'],
    [1_000_000, '1000 KB'],
    [1_000_001, '1 MB'],
    [1_500_000, '1,5 MB'],
    [1_260_000, '1,3 MB'],
    [2_345_678_901, '2345,7 MB'],
  ])('%d bytes: %s', (bytes, texto) => expect(tamanhoArquivo(bytes)).toBe(texto));
});

describe('pedacosTexto', () => {
  it.each([
    ['Peça adicionada: Tela (1 × R$ 129,00)', ['Peça adicionada: Tela (1 × ', 'R$ 129,00', ')']],
    [
      'Lançado a prazo: R$ 1.150,00 (vence 2027-01-14)',
      ['Lançado a prazo: ', 'R$ 1.150,00', ' (vence ', '2027-01-14', ')'],
    ],
    ['Ligar (11) 98765-4321 ou 3344-5566', ['Ligar ', '(11) 98765-4321', ' ou 3344-5566']],
    [
      'CPF 529.982.247-25, CNPJ 11.222.333/0001-81 em 15/12/2026',
      ['CPF ', '529.982.247-25', ', CNPJ ', '11.222.333/0001-81', ' em ', '15/12/2026', ''],
    ],
    ['Estorno de −R$ 5,00', ['Estorno de ', '−R$ 5,00', '']],
    ['Sem número nenhum', ['Sem número nenhum']],
    ['', ['']],
  ])('%s', (texto, pedacos) => {
    expect(pedacosTexto(texto)).toEqual(pedacos);
    expect(pedacosTexto(texto).join('')).toBe(texto);
  });
});
