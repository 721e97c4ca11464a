import {execFileSync} from 'node:child_process';
import {join} from 'node:path';

import {type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {criarCliente, criarFornecedor, criarOs} from './apoio/dadosFinanceiro';
import {pedirCompra} from './apoio/nomesLongos';
import {ModeloCompras} from './modelos/ModeloCompras';
import {ModeloDetalheOs} from './modelos/ModeloDetalheOs';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {aguardar, produto} from './modelos/ModeloEstoque';

// A shop upgraded from a version that bounded none of its lists, logins or passwords: its records
// written past today's bounds with the sqlite3 shell, as that version stored them.

function sql(ponte: Ponte, texto: string): void {
  execFileSync('sqlite3', [
    '-cmd',
    '.timeout 5000',
    join(ponte.dados, 'Zantu OS', 'zevuruz.db'),
    texto,
  ]);
}

/** The password's hash as the core writes it (libsodium's Argon2id string). */
function hashSenha(senha: string): string {
  const programa =
    'import ctypes, sys\n' +
    "s = ctypes.CDLL('libsodium.so.23')\n" +
    's.sodium_init()\n' +
    'saida = ctypes.create_string_buffer(128)\n' +
    'p = sys.argv[1].encode()\n' +
    's.crypto_pwhash_str(saida, p, ctypes.c_ulonglong(len(p)), ctypes.c_ulonglong(2), ' +
    'ctypes.c_size_t(67108864))\n' +
    'print(saida.value.decode())';
  return execFileSync('python3', ['-c', programa, senha], {encoding: 'utf8'}).trim();
}

const CHECKLIST = Array.from({length: 150}, (_, i) => `Item ${i + 1}`);

async function lojaAntiga(ponte: Ponte) {
  await ponte.primeiroUso();
  const os = await criarOs(ponte, await criarCliente(ponte, 'Lia Antiga'), 10000);
  const lista = JSON.stringify(CHECKLIST.map((item) => ({item, resp: 'ok'}))).replaceAll("'", "''");
  sql(ponte, `UPDATE ordens_servico SET checklist_entrada = '${lista}' WHERE id = ${Number(os)}`);

  const fornecedor = await criarFornecedor(ponte, 'Distribuidora Antiga');
  const item = await ponte.chamar('catalogo_salvar', {x: produto('Cabo', {custo_medio: 100})});
  const compra = await pedirCompra(ponte, fornecedor, item, 1, 100);
  sql(
    ponte,
    'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) ' +
      'INSERT INTO compra_itens (compra_id, catalogo_id, qtd_pedida, custo_unit) ' +
      `SELECT ${Number(compra)}, ${Number(item)}, 1, 100 FROM n; ` +
      `UPDATE compras SET status = 'enviado', total = 200100 WHERE id = ${Number(compra)}`,
  );
  return {os, compra, item};
}

test('an upgraded shop: its long check-list saved, its 2,001-line purchase received, its user of a 300-character password in', async ({
  ponte,
  pagina,
}) => {
  const loja = await lojaAntiga(ponte);
  const login = 'u'.repeat(130);
  const senha = 's'.repeat(300);
  sql(
    ponte,
    `INSERT INTO usuarios (nome, login, senha_hash, perfil) ` +
      `VALUES ('Dono Antigo', '${login}', '${hashSenha(senha)}', 'administrador')`,
  );

  // The user stored before the bounds enters with what was stored and is asked for a new password.
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar(login, senha);
  const trocar = principal.dialogo('Trocar minha senha');
  await trocar
    .texto('Sua senha tem mais de 256 caracteres, o máximo de hoje. Escolha uma nova senha.')
    .waitFor();
  await fotografar(pagina, 'guardados-trocar-senha');
  await trocar.campo('Senha atual').fill(senha);
  await trocar.campo('Nova senha').fill('nova-senha-1');
  await trocar.campo('Repita a nova senha').fill('nova-senha-1');
  await trocar.botaoRodape('Salvar').click();
  await trocar.texto('Senha alterada.').waitFor();
  await trocar.botaoRodape('Fechar').click();

  // The order with its 150 check-list lines saves its report.
  const d = await ModeloDetalheOs.abrir(principal, 1);
  await d.aba('Execução');
  await d.campo('Laudo / serviço executado (sai na entrega)').fill('Conector trocado.');
  await d.acao('Salvar alterações', 'Alterações salvas.');
  const salva = await ponte.chamar('os_obter', {id: loja.os});
  expect(salva.laudo).toBe('Conector trocado.');
  expect(salva.checklist_entrada).toHaveLength(150);

  // The purchase of 2,001 lines is received whole from the page.
  const tela = new ModeloCompras(pagina);
  await principal.ir('Compras');
  await tela.tabela('Pedidos de compra').locator('tbody tr').first().click();
  const pedido = tela.pedido('Pedido de compra nº 1');
  await pedido.botao('Receber mercadoria').click();
  const receber = tela.dialogo('Receber pedido nº 1');
  await receber.raiz.getByRole('checkbox', {name: 'Lançar em contas a pagar'}).uncheck();
  await receber.botao('Confirmar recebimento').click();
  await receber.raiz.waitFor({state: 'detached', timeout: 60_000});
  await aguardar(() => tela.situacao(pedido).textContent()).toBe('Recebido');
  const [saldo] = await ponte.chamar('catalogo_listar', {f: {busca: 'Cabo'}});
  expect(saldo.fisico).toBe(2001);
}, 180_000);
