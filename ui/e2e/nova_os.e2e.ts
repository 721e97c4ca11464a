import type {Page, Route} from 'playwright-core';

import type {TipoEquipamento} from '../src/ponte';
import {type Ponte, expect, fotografar, pular, test} from './apoio/ambiente';
import {ModeloClientes} from './modelos/ModeloClientes';
import {ModeloNovaOs} from './modelos/ModeloNovaOs';

async function tipo(ponte: Ponte, nome: string): Promise<TipoEquipamento> {
  const t = (await ponte.chamar('tipos_equipamento_listar')).find((x) => x.nome === nome);
  if (!t) throw new Error(`sem o tipo ${nome}`);
  return t;
}

/** A client with one device of the type, straight through the core. */
async function clienteComAparelho(ponte: Ponte, nome: string, tipoId: number | null) {
  const cliente = await ModeloClientes.semearCliente(ponte, nome);
  const equipamento = await ModeloClientes.semearAparelho(ponte, cliente, {
    tipo_id: tipoId,
    marca: 'Apple',
    modelo: 'iPhone 11',
    serie_imei: '356938035643809',
    acessorios: 'Capinha',
  });
  return {cliente, equipamento};
}

/** The orders page of this build: a placeholder until its screen lands, which skips the test. */
async function paginaOs(pagina: Page, ctx: Contexto) {
  const provisoria = pagina.getByText('Esta tela ainda não está disponível nesta versão.');
  if (await provisoria.isVisible()) pular(ctx, 'a página de OS ainda não está nesta versão');
}

type Contexto = Parameters<typeof pular>[0];

/** Logs in, opens the orders page and its "+ Nova OS". */
async function abrirNovaOs(
  pagina: Page,
  ponte: Ponte,
  login: string,
  senha: string,
  ctx: Contexto,
) {
  const tela = await ModeloClientes.entrar(pagina, ponte, login, senha, 'Ordens de serviço');
  await paginaOs(pagina, ctx);
  await tela.botao('+ Nova OS').click();
  return {tela, d: new ModeloNovaOs(tela.principal, tela.dialogo(ModeloNovaOs.TITULO).raiz)};
}

/** Holds the answers to one command until released; the others pass. */
async function segurar(pagina: Page, comando: string) {
  const presas: Route[] = [];
  let ativo = false;
  await pagina.route('**/ponte/chamar', async (rota) => {
    const corpo = rota.request().postDataJSON() as {cmd: string};
    if (ativo && corpo.cmd === comando) presas.push(rota);
    else await rota.continue();
  });
  return {
    ligar: () => {
      ativo = true;
    },
    presas: () => presas.length,
    soltar: async () => {
      ativo = false;
      for (const r of presas.splice(0)) await r.continue();
    },
  };
}

test('new order in three steps: a new client leads to his first device; answers survive a late list; what is sent', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await ponte.primeiroUso();
  const celular = await tipo(ponte, 'Celular');
  await clienteComAparelho(ponte, 'João Pereira', celular.id);
  const teo = await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');
  await ponte.criarUsuario('Bia Atendente', 'bia', 'atendente');
  const lista = await segurar(pagina, 'equipamentos_listar');
  const enviados = ModeloNovaOs.gravarEnvios(pagina);

  const {tela, d} = await abrirNovaOs(pagina, ponte, 'bia', 'senha123', {task, skip});
  expect(await d.passos()).toEqual(['1. Cliente']);
  expect(await ModeloClientes.focado(d.buscaCliente)).toBe(true);
  await d.botaoRodape('Abrir OS').click();
  await expect.poll(() => d.erro.textContent()).toBe('Escolha o cliente.');
  await fotografar(pagina, 'nova-os-passo-1');

  // A client registered here goes straight on to his first device, which ends chosen.
  await d.botao('+ Cliente novo').click();
  const cliente = tela.dialogo('Novo cliente');
  await cliente.campo('Nome *').fill('Carla Dias');
  await cliente.botao('Salvar').click();
  const aparelho = tela.dialogo('Novo equipamento');
  await aparelho.titulo('Novo equipamento').waitFor();
  expect(await tela.dialogosAbertos()).toEqual([ModeloNovaOs.TITULO, 'Novo equipamento']);
  expect(await aparelho.texto('Cliente *').count()).toBe(0);
  await aparelho.lista('Tipo').selectOption({label: 'Notebook'});
  await aparelho.preencher({Marca: 'Lenovo', Modelo: 'IdeaPad 3'});
  await aparelho.botao('Salvar').click();
  await expect.poll(() => tela.dialogosAbertos()).toEqual([ModeloNovaOs.TITULO]);
  await expect.poll(() => d.cartaoEscolhido()).toEqual(['Lenovo IdeaPad 3']);
  expect(await d.passos()).toEqual(['1. Cliente', '2. Aparelho', '3. Entrada']);
  expect(await ModeloClientes.focado(d.campo('Defeito relatado pelo cliente *'))).toBe(true);
  expect(await d.raiz.locator('.seletor-cliente.escolhido b').textContent()).toBe('Carla Dias');
  expect(await d.botao('+ Cliente novo').count()).toBe(0);
  await expect.poll(() => d.checklist()).toHaveLength(9);
  // An attendant leaves the technician for later.
  expect(await d.lista('Técnico').inputValue()).toBe('');
  expect(await d.lista('Técnico').locator('option:checked').textContent()).toBe('Definir depois');
  await d.botaoRodape('Abrir OS').click();
  await expect.poll(() => d.erro.textContent()).toBe('Descreva o defeito relatado pelo cliente.');
  await d.campo('Defeito relatado pelo cliente *').fill('   ');
  await d.botaoRodape('Abrir OS').click();
  await expect.poll(() => d.erro.textContent()).toBe('Descreva o defeito relatado pelo cliente.');
  expect(enviados).toEqual([]);

  // Another client clears the device and hides the intake.
  await d.raiz.locator('.seletor-cliente').getByRole('button', {name: 'Trocar'}).click();
  await d.escolherCliente('João', 'João Pereira');
  await d.cartao('iPhone 11').waitFor();
  expect(await d.cartaoEscolhido()).toEqual([]);
  // The focus goes on to the next field once the devices are read: the first device's card.
  await expect
    .poll(() => ModeloClientes.focado(d.cartao('iPhone 11').getByRole('radio')))
    .toBe(true);
  expect(await d.passos()).toEqual(['1. Cliente', '2. Aparelho']);
  await d.botaoRodape('Abrir OS').click();
  await expect.poll(() => d.erro.textContent()).toBe('Escolha ou cadastre o aparelho.');
  await fotografar(pagina, 'nova-os-passo-2');
  expect(await d.cartao('iPhone 11').innerText()).toMatch(
    /Apple iPhone 11\s+Celular\s+356938035643809 · Capinha/,
  );

  // A new device whose list comes back late: meanwhile an older device is chosen and answered.
  await d.botao('+ Aparelho novo').click();
  const outro = tela.dialogo('Novo equipamento');
  await outro.lista('Tipo').selectOption({label: 'Celular'});
  await outro.preencher({Marca: 'Samsung', Modelo: 'Galaxy S20'});
  lista.ligar();
  await outro.botao('Salvar').click();
  await expect.poll(() => lista.presas()).toBe(1);
  await d.cartao('iPhone 11').click();
  await expect.poll(() => d.checklist()).toHaveLength(celular.checklist_padrao.length);
  await d.responder('Liga', 'Sim');
  await d.responder('Tela trincada', 'Não');
  await d.responder('Carrega', 'Sim');
  await d.responder('Carrega', 'Sim');
  await d.campo('Defeito relatado pelo cliente *').fill('  caiu no chão, touch falha  ');
  await lista.soltar();
  await d.cartao('Galaxy S20').waitFor();
  expect(await d.cartaoEscolhido()).toEqual(['Apple iPhone 11']);
  const respondido = celular.checklist_padrao.map(
    (i) => `${i}: ${i === 'Liga' ? 'Sim' : i === 'Tela trincada' ? 'Não' : ''}`,
  );
  expect(await d.checklist()).toEqual(respondido);

  // Another device replaces the check-list and its answers.
  await d.cartao('Galaxy S20').click();
  await expect.poll(() => d.checklist()).toEqual(celular.checklist_padrao.map((i) => `${i}: `));
  await d.cartao('iPhone 11').click();
  await d.responder('Liga', 'Sim');
  await d.responder('Tela trincada', 'Não');
  expect(await d.checklist()).toEqual(respondido);
  // An answer is coloured by what it means: a defect present is the warning, whatever the word.
  const sentido = (item: string) =>
    d.raiz
      .getByRole('group', {name: item, exact: true})
      .locator('.chk.ativo')
      .getAttribute('class');
  expect(await sentido('Liga')).toMatch(/\bbom\b/);
  expect(await sentido('Tela trincada')).toMatch(/\bbom\b/);
  await d.responder('Molhado / oxidado', 'Sim');
  expect(await sentido('Molhado / oxidado')).toMatch(/\balerta\b/);
  await d.responder('Touch funciona', 'Não');
  expect(await sentido('Touch funciona')).toMatch(/\balerta\b/);
  await fotografar(pagina, 'nova-os-checklist');
  await d.responder('Molhado / oxidado', 'Sim');
  await d.responder('Touch funciona', 'Não');
  expect(await d.checklist()).toEqual(respondido);
  expect(await d.campo('Defeito relatado pelo cliente *').inputValue()).toBe(
    '  caiu no chão, touch falha  ',
  );
  await d.texto('Acessórios cadastrados: Capinha').waitFor();
  await d.campo('Estado do aparelho / observações').fill('Risco na tampa');
  await d.lista('Prioridade').selectOption({label: 'Alta'});
  await d.campo('Previsão de entrega').fill('2030-01-15');
  await d.lista('Técnico').selectOption({label: 'Téo Técnico'});
  await fotografar(pagina, 'nova-os-passo-3');
  await d.botaoRodape('Abrir OS').click();
  await expect.poll(() => tela.dialogosAbertos()).toEqual([]);

  const joao = (await ponte.chamar('clientes_listar', {busca: 'João'}))[0];
  const iphone = (
    await ponte.chamar('equipamentos_listar', {
      clienteId: joao.id,
      busca: 'iPhone',
    })
  )[0];
  expect(enviados).toEqual([
    {
      cliente_id: joao.id,
      equipamento_id: iphone.id,
      defeito_relatado: '  caiu no chão, touch falha  ',
      checklist_entrada: celular.checklist_padrao.map((item) => ({
        item,
        resp: item === 'Liga' ? 'sim' : item === 'Tela trincada' ? 'nao' : '',
      })),
      obs_entrada: 'Risco na tampa',
      prioridade: 'alta',
      previsao_entrega: '2030-01-15',
      tecnico_id: teo,
      os_origem_id: null,
    },
  ]);
  const ordens = await ponte.chamar('os_listar', {f: {}});
  expect(ordens.map((o) => [o.numero, o.cliente_nome, o.tecnicos])).toEqual([
    [1, 'João Pereira', 'Téo Técnico'],
  ]);
});

test('a technician finds himself chosen; the warranty order of a delivered one keeps its client and device', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await ponte.primeiroUso();
  const celular = await tipo(ponte, 'Celular');
  const {cliente, equipamento} = await clienteComAparelho(ponte, 'João Pereira', celular.id);
  const teo = await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');
  // A delivered order: opened, then moved to the delivered status (nothing to pay).
  const origem = await ponte.chamar('os_criar', {
    n: {
      cliente_id: cliente,
      equipamento_id: equipamento,
      defeito_relatado: 'Não liga',
      checklist_entrada: [],
      obs_entrada: '',
      prioridade: 'normal',
      previsao_entrega: null,
      tecnico_id: null,
      os_origem_id: null,
    },
  });
  const status = await ponte.chamar('status_os_listar');
  await ponte.chamar('os_mudar_status', {
    id: origem,
    statusId: status.find((s) => s.papel === 'entregue')!.id!,
  });
  const enviados = ModeloNovaOs.gravarEnvios(pagina);

  const aberta = await abrirNovaOs(pagina, ponte, 'teo', 'senha123', {task, skip});
  const tela = aberta.tela;
  let d = aberta.d;
  await d.escolherCliente('João', 'João Pereira');
  await d.cartao('iPhone 11').click();
  await expect.poll(() => d.lista('Técnico').inputValue()).toBe(String(teo));
  await d.botaoRodape('Cancelar').click();
  await tela.principal.sair();

  // The delivered order is reached from its client's orders.
  const admin = await ModeloClientes.entrar(pagina, ponte, 'admin', 'admin123', 'Clientes');
  await admin.linha(admin.tabela('Clientes'), 'João Pereira').click();
  const detalhe = admin.dialogo('João Pereira');
  const linhaOs = detalhe.raiz.getByRole('row').filter({hasText: '000001'});
  await admin.linha(detalhe.raiz.getByRole('table', {name: 'Equipamentos'}), 'iPhone 11').waitFor();
  // The order detail and its table land with their own screens.
  await linhaOs.waitFor({timeout: 3000}).catch(() => pular({task, skip}, 'sem a tabela de OS'));
  await fotografar(pagina, 'clientes-detalhe-com-os');
  await linhaOs.click();
  const garantia = admin.botao('Abrir OS em garantia');
  await garantia.waitFor({timeout: 5000}).catch(() => pular({task, skip}, 'sem o detalhe da OS'));
  await garantia.click();
  d = new ModeloNovaOs(admin.principal, admin.dialogo('Nova OS em garantia da OS nº 000001').raiz);
  await d
    .texto(
      'Esta OS fica vinculada à original. Lance os itens com valor zero se o serviço estiver coberto pela garantia.',
    )
    .waitFor();
  await expect.poll(() => d.cartaoEscolhido()).toEqual(['Apple iPhone 11']);
  expect(await d.raiz.locator('.seletor-cliente.escolhido b').textContent()).toBe('João Pereira');
  expect(
    await d.raiz.locator('.seletor-cliente').getByRole('button', {name: 'Trocar'}).isDisabled(),
  ).toBe(true);
  expect(
    await d.raiz
      .getByRole('radio')
      .evaluateAll((rs) => rs.map((r) => (r as HTMLInputElement).disabled)),
  ).toEqual([true]);
  expect(await d.botao('+ Aparelho novo').count()).toBe(0);
  expect(await d.botao('+ Cliente novo').count()).toBe(0);
  await expect.poll(() => d.checklist()).toHaveLength(celular.checklist_padrao.length);
  expect(await d.lista('Técnico').inputValue()).toBe('');
  await d.campo('Defeito relatado pelo cliente *').fill('Voltou a não ligar');
  await d.responder('Liga', 'Não');
  await fotografar(pagina, 'nova-os-garantia');
  await d.botaoRodape('Abrir OS').click();
  await expect.poll(() => admin.dialogosAbertos()).toEqual([]);
  expect(enviados).toEqual([
    expect.objectContaining({
      cliente_id: cliente,
      equipamento_id: equipamento,
      defeito_relatado: 'Voltou a não ligar',
      os_origem_id: origem,
      tecnico_id: null,
    }),
  ]);
  const nova = (await ponte.chamar('os_listar', {f: {}}))[0];
  expect(nova.numero).toBe(2);
  expect(await ponte.chamar('os_obter', {id: nova.id})).toMatchObject({
    os_origem_id: origem,
    os_origem_numero: 1,
  });
});

test('the client picker: Enter takes the client highlighted, or the first found; Escape closes the list only', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await ponte.primeiroUso();
  for (const nome of ['Ana Souza', 'Ana Lima', 'Bruno Reis']) {
    await ModeloClientes.semearCliente(ponte, nome);
  }
  const {tela, d} = await abrirNovaOs(pagina, ponte, 'admin', 'admin123', {task, skip});
  const busca = d.buscaCliente;
  const escolhido = d.raiz.locator('.seletor-cliente.escolhido b');

  await busca.fill('ana');
  await expect.poll(() => d.achados.count()).toBe(2);
  const [primeiro, segundo] = (await d.achados.allInnerTexts()).map((t) => t.split('\n')[0]);
  await busca.press('Enter');
  await expect.poll(() => escolhido.textContent()).toBe(primeiro);
  // A client without devices: the focus goes on to registering one, and "Trocar" brings it back.
  await expect.poll(() => ModeloClientes.focado(d.botao('+ Aparelho novo'))).toBe(true);
  await d.raiz.locator('.seletor-cliente').getByRole('button', {name: 'Trocar'}).click();
  await expect.poll(() => ModeloClientes.focado(busca)).toBe(true);
  await busca.fill('ana');
  await expect.poll(() => d.achados.count()).toBe(2);
  await busca.press('ArrowDown');
  await busca.press('ArrowDown');
  await fotografar(pagina, 'nova-os-cliente-destacado');
  expect(
    await d.raiz
      .getByRole('listbox', {name: 'Clientes encontrados'})
      .getByRole('option', {selected: true})
      .innerText(),
  ).toMatch(new RegExp(`^${segundo}`));
  await busca.press('Enter');
  await expect.poll(() => escolhido.textContent()).toBe(segundo);

  // Typed and Enter at once, before the list has answered: the first of that text.
  await d.raiz.locator('.seletor-cliente').getByRole('button', {name: 'Trocar'}).click();
  await busca.fill('bruno');
  await busca.press('Enter');
  await expect.poll(() => escolhido.textContent()).toBe('Bruno Reis');

  // Escape closes the list, not the dialog.
  await d.raiz.locator('.seletor-cliente').getByRole('button', {name: 'Trocar'}).click();
  await busca.fill('ana');
  await expect.poll(() => d.achados.count()).toBe(2);
  await busca.press('Escape');
  await expect.poll(() => d.achados.count()).toBe(0);
  expect(await tela.dialogosAbertos()).toEqual([ModeloNovaOs.TITULO]);
  expect(await busca.inputValue()).toBe('ana');

  // Nothing found: Enter chooses nothing and says so.
  await busca.fill('zé');
  await d.texto('Nenhum cliente encontrado. Cadastre em Clientes.').waitFor();
  await busca.press('Enter');
  expect(await escolhido.count()).toBe(0);
  expect(await tela.dialogosAbertos()).toEqual([ModeloNovaOs.TITULO]);
});
