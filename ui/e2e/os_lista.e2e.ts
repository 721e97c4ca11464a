import type {Page} from 'playwright-core';

import {type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {ModeloOs, entregueHa, ontem, semearOs, semearServico} from './modelos/ModeloOs';

async function entrar(pagina: Page, ponte: Ponte, login = 'admin', senha = 'admin123') {
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar(login, senha);
  return ModeloOs.abrir(principal);
}

test('the list: found by name, number and phone digits; delivered ones only when "Só em andamento" is unticked', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const joao = await semearOs(ponte, {
    cliente: 'João da Silva',
    telefone: '(11) 98765-4321',
    defeito: 'Tela quebrada depois de uma queda',
    prioridade: 'urgente',
    previsao: ontem(),
  });
  const maria = await semearOs(ponte, {
    cliente: 'Maria Souza',
    telefone: '(21) 3333-1234',
    modelo: 'Galaxy S21',
  });
  const pedro = await semearOs(ponte, {cliente: 'Pedro Lima', telefone: '(31) 99111-2222'});
  await ponte.chamar('os_mudar_status', {id: pedro.id, statusId: 8});

  const os = await entrar(pagina, ponte);
  expect(await os.aba('Lista').getAttribute('aria-selected')).toBe('true');
  expect(await os.soEmAndamento.isChecked()).toBe(true);
  await expect.poll(() => os.busca.evaluate((e) => e === document.activeElement)).toBe(true);
  await expect.poll(() => os.numeros()).toEqual([maria.numero, joao.numero]);
  expect(await os.linhas()).toEqual([
    `${maria.numero} | Maria Souza\n(21) 3333-1234 | Samsung Galaxy S21 | Não liga | Aberta | — | — | R$\u00a00,00`,
    `${joao.numero}\nUrgente | João da Silva\n(11) 98765-4321 | Samsung Galaxy A52 | Tela quebrada depois de uma queda | Aberta | — | ${ontem().split('-').reverse().join('/')} ⚠ | R$\u00a00,00`,
  ]);
  await fotografar(pagina, 'os-lista');

  const buscas: [string, string[]][] = [
    ['maria', [maria.numero]],
    [joao.numero, [joao.numero]],
    ['98765', [joao.numero]],
    ['3333 1234', [maria.numero]],
    ['Galaxy S21', [maria.numero]],
    ['ninguém assim', []],
  ];
  for (const [busca, numeros] of buscas) {
    await os.buscar(busca);
    await expect.poll(() => os.numeros(), {message: busca}).toEqual(numeros);
  }
  // Nothing in progress matched: the list says the finished ones are left out, and how to see them.
  await os.texto('Nenhuma OS em andamento encontrada.').waitFor();
  await os
    .texto('As entregues e canceladas ficam de fora enquanto "Só em andamento" está marcado.')
    .waitFor();

  await os.buscar('Pedro');
  await expect.poll(() => os.numeros()).toEqual([]);
  await fotografar(pagina, 'os-lista-so-em-andamento');
  await os.botao('Buscar também nas encerradas').click();
  await expect.poll(() => os.numeros()).toEqual([pedro.numero]);
  expect(await os.soEmAndamento.isChecked()).toBe(false);
  expect((await os.linhas())[0]).toContain('| Entregue | — | entregue ');

  await os.botao('+ Nova OS').click();
  const dialogo = os.dialogo('Nova ordem de serviço');
  await dialogo.botaoRodape('Cancelar').click();
  await dialogo.raiz.waitFor({state: 'detached'});

  // The status selector narrows the list; a row opens its order.
  await os.buscar('');
  await os.raiz.getByLabel('Status').selectOption({label: 'Entregue'});
  await expect.poll(() => os.numeros()).toEqual([pedro.numero]);
  await os.tabela.getByRole('row').filter({hasText: 'Pedro Lima'}).click();
  await os.titulo('Ordens de serviço').waitFor({state: 'detached'});
});

test('the board: columns of the open statuses and the delivered one, cards dragged there and back, a refused move', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const teoId = await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');
  const a = await semearOs(ponte, {cliente: 'Ana Cliente', tecnicoId: teoId, previsao: ontem()});
  const b = await semearOs(ponte, {cliente: 'Bruno Cliente'});
  await semearServico(ponte, b.id, 10000);
  const sete = await semearOs(ponte, {cliente: 'Carla Sete Dias'});
  const oito = await semearOs(ponte, {cliente: 'Davi Oito Dias'});
  const cancelada = await semearOs(ponte, {cliente: 'Eva Cancelada'});
  for (const o of [sete, oito]) await ponte.chamar('os_mudar_status', {id: o.id, statusId: 8});
  await ponte.chamar('os_mudar_status', {id: cancelada.id, statusId: 9});
  entregueHa(ponte, sete.id, 7);
  entregueHa(ponte, oito.id, 8);

  let os = await entrar(pagina, ponte);
  await os.aba('Quadro').click();
  await os.coluna('Entregue').waitFor();
  // Status, dates and "Só em andamento" are list-only.
  expect(await os.raiz.getByLabel('Status').count()).toBe(0);
  expect(await os.soEmAndamento.count()).toBe(0);
  await expect
    .poll(() => os.colunas())
    .toEqual([
      'Aberta 1',
      'Em diagnóstico 1',
      'Aguardando aprovação 0',
      'Em execução 0',
      'Aguardando peça 0',
      'Pronta para retirada 0',
      'Devolução sem reparo 0',
      'Entregue 1',
    ]);
  expect(await os.cartoesDe('Entregue')).toEqual([sete.numero]);
  expect(await os.cartao(a.numero).innerText()).toMatch(
    new RegExp(
      `^${a.numero}\\nAna Cliente\\nSamsung Galaxy A52\\nNão liga\\nTéo Técnico\\s+${ontem().slice(8)}/${ontem().slice(5, 7)}$`,
    ),
  );
  expect(await os.raiz.getByText(/^Arraste o cartão para outra coluna/).textContent()).toMatch(
    /Entregues aparecem por 7 dias\. Atualizado em \d\d:\d\d\.$/,
  );

  const statusDe = async (id: number) => (await ponte.chamar('os_obter', {id})).status.nome;
  await os.arrastar(a.numero, 'Em diagnóstico');
  await expect.poll(() => os.cartoesDe('Em diagnóstico')).toEqual([b.numero, a.numero]);
  expect(await statusDe(a.id)).toBe('Em diagnóstico');
  await os.arrastar(a.numero, 'Aberta');
  await expect.poll(() => os.cartoesDe('Aberta')).toEqual([a.numero]);
  expect(await statusDe(a.id)).toBe('Aberta');

  await os.arrastar(b.numero, 'Entregue');
  await expect
    .poll(() => os.erro.textContent())
    .toBe(
      `OS ${b.numero}: Para entregar, registre o pagamento (ou lance como a prazo) na aba Pagamento. Falta R$ 100,00.`,
    );
  expect(await os.cartoesDe('Em diagnóstico')).toEqual([b.numero]);
  expect(await statusDe(b.id)).toBe('Em diagnóstico');
  await fotografar(pagina, 'os-quadro');

  // The technician filter narrows the board; the view is remembered across a restart of the page.
  await os.raiz.getByLabel('Técnico').selectOption({label: 'Téo Técnico'});
  await expect.poll(() => os.colunas()).toContain('Em diagnóstico 0');
  expect(await os.cartoesDe('Aberta')).toEqual([a.numero]);
  os = await entrar(pagina, ponte);
  await os.coluna('Aberta').waitFor();
  expect(await os.aba('Quadro').getAttribute('aria-selected')).toBe('true');
  await os.cartao(b.numero).click();
  await os.titulo('Ordens de serviço').waitFor({state: 'detached'});
});

test('a technician moving a delivered order on the board gets the core refusal', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');
  const o = await semearOs(ponte, {cliente: 'Ana Cliente'});
  await ponte.chamar('os_mudar_status', {id: o.id, statusId: 8});
  await pagina.goto(ponte.url);
  await pagina.evaluate(() => localStorage.setItem('zevuruz-visao-os', 'quadro'));
  const os = await entrar(pagina, ponte, 'teo', 'senha123');
  await os.arrastar(o.numero, 'Pronta para retirada');
  await expect
    .poll(() => os.erro.textContent())
    .toBe(`OS ${o.numero}: OS finalizada. Só um administrador pode mudar o status.`);
  expect(await os.cartoesDe('Entregue')).toEqual([o.numero]);
});
