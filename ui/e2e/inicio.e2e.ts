import type {Page} from 'playwright-core';

import {type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {ModeloInicio} from './modelos/ModeloInicio';
import {ontem, semearOs, semearServico} from './modelos/ModeloOs';
import type {ModeloPrincipal} from './modelos/ModeloPrincipal';

/** A ready order, a late one, one just opened, and an unpaid amount due yesterday. */
async function semear(ponte: Ponte) {
  const pronta = await semearOs(ponte, {cliente: 'Paula Pronta'});
  await ponte.chamar('os_mudar_status', {id: pronta.id, statusId: 6});
  const atrasada = await semearOs(ponte, {cliente: 'Artur Atrasado', previsao: ontem()});
  await semearOs(ponte, {cliente: 'Nina Nova'});
  await semearServico(ponte, atrasada.id, 15000);
  await ponte.chamar('os_recebimento_adicionar', {
    osId: atrasada.id,
    r: {valor: 5000, forma_pagamento_id: null, a_prazo: true, vencimento: ontem(), observacao: ''},
  });
  return {pronta, atrasada};
}

async function entrar(pagina: Page, ponte: Ponte, login: string, senha: string) {
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar(login, senha);
  const inicio = await ModeloInicio.esperar(pagina);
  return {principal, inicio};
}

const CARTOES_OS = [
  'OS em andamento: 3',
  'Atrasadas: 1',
  'Prontas p/ retirada: 1',
  'Estoque abaixo do mínimo: 0',
];

test('home of an administrator: money and order cards, status bars, the two lists, each card leading to its screen', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const {pronta, atrasada} = await semear(ponte);
  const {principal, inicio} = await entrar(pagina, ponte, 'admin', 'admin123');
  expect(await inicio.titulo('Olá, Ana').count()).toBe(1);
  expect(await inicio.texto('Oficina Modelo').count()).toBe(1);
  await inicio.carregado();
  expect(await inicio.cartoes()).toEqual([
    'Recebido no mês: R$\u00a00,00',
    'Vendido no mês: R$\u00a00,00',
    'A receber vencido: R$\u00a050,00',
    'Contas a pagar até hoje: R$\u00a00,00',
    ...CARTOES_OS,
  ]);
  expect(await inicio.cartao('Recebido no mês').innerText()).toContain('hoje: R$\u00a00,00');
  expect(await inicio.cartao('OS em andamento').innerText()).toContain('3 abertas este mês');
  expect(await inicio.cartao('A receber vencido').locator('.vermelho').count()).toBe(1);
  expect(await inicio.barras()).toEqual([
    'Aberta 1 33.3333%',
    'Em diagnóstico 1 33.3333%',
    'Aguardando aprovação 0 0%',
    'Em execução 0 0%',
    'Aguardando peça 0 0%',
    'Pronta para retirada 1 33.3333%',
    'Devolução sem reparo 0 0%',
  ]);
  expect(await inicio.lista('Prontas aguardando retirada')).toEqual([pronta.numero]);
  expect(await inicio.lista('Atrasadas')).toEqual([atrasada.numero]);
  expect(await inicio.avisoEmpresa.count()).toBe(0);
  await fotografar(pagina, 'inicio-administrador');

  const destinos: [string, string][] = [
    ['A receber vencido', 'Financeiro'],
    ['Contas a pagar até hoje', 'Financeiro'],
    ['OS em andamento', 'Ordens de serviço'],
    ['Estoque abaixo do mínimo', 'Estoque'],
  ];
  const voltar = async (p: ModeloPrincipal) => {
    await p.ir('Início');
    await inicio.carregado();
  };
  for (const [cartao, tela] of destinos) {
    await inicio.cartao(cartao).click();
    await expect.poll(() => principal.ativo.textContent(), {message: cartao}).toContain(tela);
    await voltar(principal);
  }
  for (const nome of ['Venda balcão', 'Ordens de serviço']) {
    await inicio.botao(nome).click();
    await expect.poll(() => principal.ativo.textContent(), {message: nome}).toContain(nome);
    await voltar(principal);
  }
  // The money cards that explain nothing further are not buttons.
  expect(await inicio.raiz.getByRole('button', {name: /Recebido no mês|Atrasadas/}).count()).toBe(
    0,
  );

  await inicio.raiz.getByRole('row').filter({hasText: 'Paula Pronta'}).click();
  await inicio.raiz.getByRole('heading', {name: /^Olá, /}).waitFor({state: 'detached'});
  expect(await principal.ativo.textContent()).toContain('Ordens de serviço');
});

test('home of a technician: no money cards and no counter sale, the order cards and lists all there', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await ponte.criarUsuario('Téo Técnico da Silva', 'teo', 'tecnico');
  const {pronta, atrasada} = await semear(ponte);
  const {inicio} = await entrar(pagina, ponte, 'teo', 'senha123');
  expect(await inicio.titulo('Olá, Téo').count()).toBe(1);
  await inicio.carregado();
  expect(await inicio.cartoes()).toEqual(CARTOES_OS);
  expect(await inicio.botao('Venda balcão').count()).toBe(0);
  expect(await inicio.botao('Ordens de serviço').count()).toBe(1);
  expect(await inicio.lista('Prontas aguardando retirada')).toEqual([pronta.numero]);
  expect(await inicio.lista('Atrasadas')).toEqual([atrasada.numero]);
  await fotografar(pagina, 'inicio-tecnico');
});

test('home of a new shop: empty bars, no lists, and the company notice for the administrator only', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await ponte.criarUsuario('Bia Balcão', 'bia', 'atendente');
  // The company record read without a name (start-up asks for one, so only a partial record has none).
  await pagina.route('**/ponte/chamar', async (rota) => {
    if ((rota.request().postDataJSON() as {cmd?: string})?.cmd !== 'empresa_obter') {
      return rota.continue();
    }
    const resposta = await rota.fetch();
    const corpo = (await resposta.json()) as {ok: {nome_fantasia: string}};
    corpo.ok.nome_fantasia = '';
    return rota.fulfill({response: resposta, json: corpo});
  });
  const aviso = 'Cadastre os dados da sua empresa para saírem nos documentos.';

  let {principal, inicio} = await entrar(pagina, ponte, 'admin', 'admin123');
  await inicio.carregado();
  expect(await inicio.cartoes()).toEqual([
    'Recebido no mês: R$\u00a00,00',
    'Vendido no mês: R$\u00a00,00',
    'A receber vencido: R$\u00a00,00',
    'Contas a pagar até hoje: R$\u00a00,00',
    'OS em andamento: 0',
    'Atrasadas: 0',
    'Prontas p/ retirada: 0',
    'Estoque abaixo do mínimo: 0',
  ]);
  expect((await inicio.barras()).every((b) => b.endsWith(' 0 0%'))).toBe(true);
  expect(await inicio.raiz.getByRole('heading', {name: 'Atrasadas'}).count()).toBe(0);
  expect(
    await inicio.raiz.getByRole('heading', {name: 'Prontas aguardando retirada'}).count(),
  ).toBe(0);
  expect(await inicio.avisoEmpresa.textContent()).toBe(`${aviso} Cadastrar`);
  await fotografar(pagina, 'inicio-novo');
  await inicio.botao('Cadastrar').click();
  await expect.poll(() => principal.ativo.textContent()).toContain('Minha empresa');
  await principal.sair();

  ({inicio} = await entrar(pagina, ponte, 'bia', 'senha123'));
  await inicio.carregado();
  expect(await inicio.botao('Venda balcão').count()).toBe(1);
  expect(await inicio.avisoEmpresa.count()).toBe(0);
});
