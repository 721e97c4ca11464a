import {maximos} from '../src/ponte/comandos/gerado';
import {type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {ModeloStatus, ModeloTextos} from './modelos/ModeloConfig';
import {ModeloDetalheOs} from './modelos/ModeloDetalheOs';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {DialogoImpressao} from './modelos/ModeloImpressao';

async function entrar(ponte: Ponte, pagina: Parameters<typeof ModeloEntrada.abrir>[0]) {
  await ponte.primeiroUso();
  return (await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')).entrar('admin', 'admin123');
}

/** An order of a new client (Bruno Lima); answers its id. */
async function criarOs(ponte: Ponte): Promise<number> {
  const cliente = await ponte.chamar('cliente_salvar', {
    x: {id: null, tipo: 'PF', nome: 'Bruno Lima', cpf_cnpj: '', telefone: '', whatsapp: ''},
  });
  const equipamento = await ponte.chamar('equipamento_salvar', {
    e: {id: null, cliente_id: cliente, tipo_id: null, marca: 'Moto', modelo: 'G8', senha: null},
  });
  return ponte.chamar('os_criar', {
    n: {
      cliente_id: cliente,
      equipamento_id: equipamento,
      defeito_relatado: 'não liga',
      checklist_entrada: [],
      prioridade: 'normal',
    },
  });
}

test('statuses: added, renamed, recoloured, moved and deleted; defaults kept; warranty and numbering', async ({
  ponte,
  pagina,
}) => {
  const principal = await entrar(ponte, pagina);
  await principal.ir('Status e garantia');
  const tela = await ModeloStatus.esperar(pagina);
  const padrao = [
    'Aberta',
    'Em diagnóstico',
    'Aguardando aprovação',
    'Em execução',
    'Aguardando peça',
    'Pronta para retirada',
    'Devolução sem reparo',
    'Entregue',
    'Cancelada',
  ];
  expect(await tela.nomes()).toEqual(padrao);
  // Default statuses show their rule and have no delete button.
  expect(await (await tela.linha('Em execução')).innerText()).toContain(
    'aprova o orçamento e baixa peças',
  );
  expect(await (await tela.linha('Em diagnóstico')).locator('td').nth(3).innerText()).toBe('—');
  expect(await tela.tabela.getByRole('button', {name: 'Excluir'}).count()).toBe(0);

  // A new status sits next to the ready one, as the shop's own.
  await tela.botao('+ Novo status').click();
  const nova = await tela.linha('Novo status');
  expect(await tela.nomes()).toEqual([...padrao.slice(0, 6), 'Novo status', ...padrao.slice(6)]);
  expect(await nova.locator('.etiqueta-status').innerText()).toBe('próprio');
  await nova.getByRole('button', {name: 'Excluir'}).waitFor();

  // Renamed and recoloured: "Salvar" shows only while the row differs from what is stored.
  expect(await nova.getByRole('button', {name: 'Salvar'}).count()).toBe(0);
  await nova.getByLabel('Nome').fill('Aguardando cliente');
  const linha = tela.tabela.locator('tbody tr').nth(6);
  await linha.getByLabel('Cor').fill('#ff8800');
  // Another row's unsaved edit survives the reload that this save makes.
  await (await tela.linha('Aberta')).getByLabel('Nome').fill('Recebida');
  await linha.getByRole('button', {name: 'Salvar'}).click();
  await tela.linha('Aguardando cliente');
  // Stored once its "Salvar" goes (the row no longer differs from what is stored).
  await linha.getByRole('button', {name: 'Salvar'}).waitFor({state: 'detached'});
  const lista = () => ponte.chamar('status_os_listar');
  expect((await lista()).find((s) => s.nome === 'Aguardando cliente')).toMatchObject({
    cor: '#ff8800',
    ordem: 6,
  });
  expect(await tela.nomes()).toContain('Recebida');
  // A default status is renamed the same way.
  await (await tela.linha('Recebida')).getByRole('button', {name: 'Salvar'}).click();
  await expect.poll(async () => (await lista())[0].nome).toBe('Recebida');

  // Moving up past a status of the same position: it takes that position minus one.
  await (await tela.linha('Aguardando cliente')).getByRole('button', {name: 'Subir'}).click();
  await expect
    .poll(() => tela.nomes())
    .toEqual([
      'Recebida',
      ...padrao.slice(1, 5),
      'Aguardando cliente',
      'Pronta para retirada',
      ...padrao.slice(6),
    ]);
  expect((await lista()).find((s) => s.nome === 'Aguardando cliente')?.ordem).toBe(5);
  // A colour saved after the move keeps the new position.
  const movida = await tela.linha('Aguardando cliente');
  await movida.getByLabel('Cor').fill('#ff9900');
  await movida.getByRole('button', {name: 'Salvar'}).click();
  await expect
    .poll(async () => (await lista()).find((s) => s.nome === 'Aguardando cliente')?.cor)
    .toBe('#ff9900');
  expect((await lista()).find((s) => s.nome === 'Aguardando cliente')?.ordem).toBe(5);
  expect((await tela.nomes()).indexOf('Aguardando cliente')).toBe(5);
  // The first cannot go up: nothing is sent.
  await (await tela.linha('Recebida')).getByRole('button', {name: 'Subir'}).click();
  expect((await lista()).map((s) => s.ordem).slice(0, 2)).toEqual([1, 2]);
  await fotografar(pagina, 'config-status');

  // Deleted after confirming.
  await (await tela.linha('Aguardando cliente')).getByRole('button', {name: 'Excluir'}).click();
  const confirmar = tela.dialogo('Excluir status');
  await confirmar.texto('Excluir o status "Aguardando cliente"?').waitFor();
  await confirmar.botaoRodape('Excluir').click();
  await expect.poll(() => tela.nomes()).toEqual(['Recebida', ...padrao.slice(1)]);
  expect(await confirmar.raiz.count()).toBe(0);

  // A status that still has orders: the core's refusal inside the confirmation.
  await tela.botao('+ Novo status').click();
  await tela.linha('Novo status');
  await ponte.chamar('os_mudar_status', {
    id: await criarOs(ponte),
    statusId: (await lista()).find((s) => s.nome === 'Novo status')!.id!,
  });
  await principal.ir('Início');
  await principal.ir('Status e garantia');
  await ModeloStatus.esperar(pagina);
  const ocupada = await tela.linha('Novo status');
  expect(await ocupada.locator('td').nth(4).innerText()).toBe('1');
  await ocupada.getByRole('button', {name: 'Excluir'}).click();
  await confirmar.botaoRodape('Excluir').click();
  await expect
    .poll(() => confirmar.erro.textContent())
    .toBe('Há OS neste status. Mude-as de status antes de excluir.');
  await fotografar(pagina, 'config-status-excluir-recusado');
  await confirmar.botaoRodape('Voltar').click();
  expect(await tela.nomes()).toContain('Novo status');
  // A default status is refused by the core too (the screen offers no button for it).
  await expect(ponte.chamar('status_os_excluir', {id: (await lista())[0].id!})).rejects.toThrow(
    'Os status padrão não podem ser excluídos (só renomeados).',
  );

  // A move the core refuses shows its text, and the list shows what is stored.
  await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');
  await ponte.chamar('auth_entrar', {login: 'teo', senha: 'senha123'});
  const antes = await tela.nomes();
  await (await tela.linha('Recebida')).getByRole('button', {name: 'Descer'}).click();
  await expect.poll(() => tela.erro.textContent()).toBe('Só um administrador pode fazer isso.');
  expect(await tela.nomes()).toEqual(antes);
  expect((await lista()).map((s) => s.ordem).slice(0, 2)).toEqual([1, 2]);
  await ponte.chamar('auth_entrar', {login: 'admin', senha: 'admin123'});

  // Warranty days and the first number.
  const garantia = tela.campo('Garantia padrão (dias)');
  expect(await garantia.inputValue()).toBe('90');
  await garantia.fill('4000');
  await tela.botao('Salvar').last().click();
  await expect.poll(() => tela.erro.textContent()).toBe('Garantia deve ficar entre 0 e 3650 dias.');
  await garantia.fill('120');
  await tela.campo('Número da próxima OS (mínimo)').fill('500');
  await tela.botao('Salvar').last().click();
  await expect.poll(() => tela.ok.textContent()).toBe('Configurações salvas.');
  expect(await ponte.chamar('os_config_obter')).toEqual({garantia_dias: 120, numero_inicial: 500});
  await fotografar(pagina, 'config-garantia');
});

test('texts: the nine saved, read back and used by the next print; built-in texts restored; a refusal keeps the edits', async ({
  ponte,
  pagina,
}) => {
  const principal = await entrar(ponte, pagina);
  const padrao = await ponte.chamar('textos_padrao');
  await principal.ir('Textos e mensagens');
  let tela = await ModeloTextos.esperar(pagina);
  const rotulos: Record<string, string> = {
    termo_garantia: 'Termo de garantia',
    condicoes_entrada: 'Condições na entrada',
    condicoes_orcamento: 'Condições no orçamento',
    condicoes_entrega: 'Texto no comprovante de entrega',
    wa_entrada: 'WhatsApp · entrada',
    wa_orcamento: 'WhatsApp · orçamento',
    wa_pronto: 'WhatsApp · aparelho pronto',
    wa_garantia: 'WhatsApp · garantia',
    wa_devolucao: 'WhatsApp · devolução sem reparo',
  };
  const salvar = tela.botao('Salvar');
  const desfazer = tela.botao('Desfazer');
  expect(await tela.campo('Termo de garantia').inputValue()).toBe(padrao.termo_garantia);
  expect([await salvar.isDisabled(), await desfazer.isDisabled()]).toEqual([true, true]);
  expect(await pagina.getByRole('button', {name: 'Voltar ao texto padrão'}).count()).toBe(0);
  // Every marker with its description, which is also its tooltip.
  const marcadores = pagina.locator('.marcadores .marcador');
  expect(await marcadores.count()).toBe(13);
  expect(await marcadores.first().innerText()).toBe('{cliente} primeiro nome do cliente');
  expect(await marcadores.last().getAttribute('title')).toBe('telefone da assistência');
  await fotografar(pagina, 'config-textos');

  // Each text gets its own, with a marker; all nine are saved and read back.
  const proprios = Object.fromEntries(
    Object.keys(rotulos).map((c) => [c, `Texto de ${c} para {cliente}, OS {numero}.`]),
  );
  for (const [c, r] of Object.entries(rotulos)) await tela.campo(r).fill(proprios[c]);
  await salvar.click();
  await expect
    .poll(() => tela.ok.textContent())
    .toBe('Textos salvos. Os próximos documentos e mensagens já saem com eles.');
  expect(await ponte.chamar('textos_obter')).toEqual(proprios);
  await principal.ir('Sobre');
  await principal.ir('Textos e mensagens');
  tela = await ModeloTextos.esperar(pagina);
  for (const [c, r] of Object.entries(rotulos)) {
    expect(await tela.campo(r).inputValue()).toBe(proprios[c]);
  }
  // The buttons follow the built-in texts, which come in a load of their own.
  await expect
    .poll(() => pagina.getByRole('button', {name: 'Voltar ao texto padrão'}).count())
    .toBe(9);

  // The next print of an order uses them, markers filled.
  await criarOs(ponte);
  const detalhe = await ModeloDetalheOs.abrir(principal, 1);
  await detalhe.botao('Imprimir').click();
  const impressao = new DialogoImpressao(pagina);
  await impressao.documento.escolher('Entrada');
  await impressao.previa.getByText('Texto de condicoes_entrada para Bruno, OS 000001.').waitFor();
  await impressao.documento.escolher('Termo de garantia');
  await impressao.previa.getByText('Texto de termo_garantia para Bruno, OS 000001.').waitFor();
  await fotografar(pagina, 'config-textos-impressos');
  await impressao.fechar();
  await principal.ir('Textos e mensagens');
  tela = await ModeloTextos.esperar(pagina);

  // "Voltar ao texto padrão" changes only the edit copy; "Desfazer" brings the saved one back.
  await tela.voltarPadrao('WhatsApp · aparelho pronto').click();
  expect(await tela.campo('WhatsApp · aparelho pronto').inputValue()).toBe(padrao.wa_pronto);
  expect(await tela.voltarPadrao('WhatsApp · aparelho pronto').count()).toBe(0);
  expect((await ponte.chamar('textos_obter')).wa_pronto).toBe(proprios.wa_pronto);
  await tela.botao('Desfazer').click();
  expect(await tela.campo('WhatsApp · aparelho pronto').inputValue()).toBe(proprios.wa_pronto);

  // An emptied text comes back as the built-in one after saving.
  await tela.campo('Condições no orçamento').fill('');
  await tela.botao('Salvar').click();
  await tela.ok.waitFor();
  expect(await tela.campo('Condições no orçamento').inputValue()).toBe(padrao.condicoes_orcamento);

  // The field stops at the length the core keeps: what fits is saved whole.
  const termo = tela.campo('Termo de garantia');
  const longo = 'x'.repeat(maximos.Textos.termo_garantia);
  await termo.fill(longo + 'y');
  expect(await termo.inputValue()).toBe(longo);
  await tela.botao('Salvar').click();
  await tela.ok.waitFor();
  expect((await ponte.chamar('textos_obter')).termo_garantia).toBe(longo);

  // A text too long that gets past the field is refused by the core; what was typed stays.
  await termo.evaluate((campo) => campo.removeAttribute('maxlength'));
  await termo.fill(longo + 'y');
  await tela.botao('Salvar').click();
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('Parâmetro "t" inválido: campo "termo_garantia": no máximo 4000 caracteres.');
  expect(await termo.inputValue()).toBe(longo + 'y');
  expect((await ponte.chamar('textos_obter')).termo_garantia).toBe(longo);
});
