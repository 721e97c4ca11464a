import type {ComponentChildren, JSX} from 'preact';
import {useState} from 'preact/hooks';

import {Abas, Modal, RodapeDialogo} from '../../componentes';
import {
  AreaImpressao,
  DocumentoImpresso,
  type FormatoDoc,
  LinhaCupom,
  imprimir,
} from '../../componentes/impressao';
import {dinheiro} from '../../formatos';
import {ContextoPrincipal, usarPrincipal} from '../../ganchos/contextoPrincipal';
import type {Empresa} from '../../ponte';
import {ITENS_AMOSTRA, RELATORIO_AMOSTRA, totalItens} from './empresa';

type IdAmostra = 'os-a4' | 'os-cupom' | 'relatorio';

const ABAS: readonly {id: IdAmostra; rotulo: string; formato: FormatoDoc}[] = [
  {id: 'os-a4', rotulo: 'OS em A4', formato: 'a4'},
  {id: 'os-cupom', rotulo: 'OS em cupom 80 mm', formato: 'cupom'},
  {id: 'relatorio', rotulo: 'Relatório', formato: 'a4'},
];

const CLIENTE = 'Maria Aparecida Souza (exemplo)';
const TELEFONE = '(00) 0 0000-0000';
const TOTAL = totalItens(ITENS_AMOSTRA);

function OsA4() {
  return (
    <DocumentoImpresso
      formato="a4"
      titulo="Ordem de serviço"
      numero="Nº 000123"
      data="24/11/2026 14:32"
    >
      <div class="bloco">
        <div class="bloco-titulo">Cliente</div>
        <div class="grade-doc">
          <div>
            <span class="rotulo-doc">Nome:</span> {CLIENTE}
          </div>
          <div>
            <span class="rotulo-doc">CPF:</span> 000.000.000-00
          </div>
          <div>
            <span class="rotulo-doc">Telefone:</span> {TELEFONE}
          </div>
          <div>
            <span class="rotulo-doc">E-mail:</span> cliente@exemplo.com.br
          </div>
        </div>
      </div>
      <div class="bloco">
        <div class="bloco-titulo">Aparelho</div>
        <div class="grade-doc">
          <div>
            <span class="rotulo-doc">Tipo:</span> Celular
          </div>
          <div>
            <span class="rotulo-doc">Marca/modelo:</span> Apple iPhone 11
          </div>
          <div>
            <span class="rotulo-doc">IMEI:</span> 350000000000000
          </div>
          <div>
            <span class="rotulo-doc">Acessórios:</span> capinha
          </div>
        </div>
        <div>
          <span class="rotulo-doc">Defeito relatado:</span> tela quebrada, touch não responde.
        </div>
      </div>
      <div class="bloco">
        <div class="bloco-titulo">Serviços e peças</div>
        <table>
          <thead>
            <tr>
              <th>Descrição</th>
              <th class="direita">Qtd</th>
              <th class="direita">Valor</th>
              <th class="direita">Total</th>
            </tr>
          </thead>
          <tbody>
            {ITENS_AMOSTRA.map((i) => (
              <tr key={i.descricao}>
                <td>{i.descricao}</td>
                <td class="direita">{i.qtd}</td>
                <td class="direita">{dinheiro(i.valor)}</td>
                <td class="direita">{dinheiro(i.qtd * i.valor)}</td>
              </tr>
            ))}
            <tr class="forte">
              <td colSpan={3}>Total</td>
              <td class="direita">{dinheiro(TOTAL)}</td>
            </tr>
          </tbody>
        </table>
      </div>
      <div class="bloco">
        <span class="forte">Garantia:</span> 90 dias para o serviço executado, a contar da entrega.
      </div>
      <div class="assinaturas">
        <div>Assinatura do cliente</div>
        <div>Responsável técnico</div>
      </div>
    </DocumentoImpresso>
  );
}

function OsCupom() {
  return (
    <DocumentoImpresso
      formato="cupom"
      doisPapeis
      titulo="Ordem de serviço"
      numero="Nº 000123"
      data="24/11/2026 14:32"
    >
      <div>Cliente: {CLIENTE}</div>
      <div>Tel: {TELEFONE}</div>
      <div>Aparelho: Apple iPhone 11</div>
      <div>Defeito: tela quebrada</div>
      <div class="sep" />
      {ITENS_AMOSTRA.map((i) => (
        <LinhaCupom key={i.descricao} valor={dinheiro(i.qtd * i.valor)}>
          {i.qtd}x {i.descricao}
        </LinhaCupom>
      ))}
      <div class="sep" />
      <LinhaCupom valor={dinheiro(TOTAL)} forte>
        TOTAL
      </LinhaCupom>
      <div class="assinatura-amostra">
        {'_'.repeat(30)}
        <br />
        Assinatura do cliente
      </div>
    </DocumentoImpresso>
  );
}

function Relatorio() {
  const qtd = RELATORIO_AMOSTRA.reduce((s, r) => s + r[1], 0);
  const valor = RELATORIO_AMOSTRA.reduce((s, r) => s + r[2], 0);
  return (
    <DocumentoImpresso
      formato="a4"
      titulo="Relatório de OS por status"
      numero="01/11/2026 a 24/11/2026"
      data="Emitido em 24/11/2026 14:32"
    >
      <table>
        <thead>
          <tr>
            <th>Status</th>
            <th class="direita">Quantidade</th>
            <th class="direita">Valor</th>
          </tr>
        </thead>
        <tbody>
          {RELATORIO_AMOSTRA.map(([nome, n, v]) => (
            <tr key={nome}>
              <td>{nome}</td>
              <td class="direita">{n}</td>
              <td class="direita">{dinheiro(v)}</td>
            </tr>
          ))}
          <tr class="forte">
            <td>Total</td>
            <td class="direita">{qtd}</td>
            <td class="direita">{dinheiro(valor)}</td>
          </tr>
        </tbody>
      </table>
      <div class="nota-amostra">Dados de exemplo.</div>
    </DocumentoImpresso>
  );
}

const AMOSTRAS: Record<IdAmostra, () => JSX.Element> = {
  'os-a4': OsA4,
  'os-cupom': OsCupom,
  relatorio: Relatorio,
};

/** Draws its children as if the shell's company were `empresa` (unsaved edits included). */
export function ComEmpresa({empresa, children}: {empresa: Empresa; children: ComponentChildren}) {
  const principal = usarPrincipal();
  return (
    <ContextoPrincipal.Provider value={{...principal, empresa}}>
      {children}
    </ContextoPrincipal.Provider>
  );
}

/** Whole sample documents under the form's company, unsaved edits included. */
export function PreviaImpressao({empresa, aoFechar}: {empresa: Empresa; aoFechar: () => void}) {
  const [aba, setAba] = useState<IdAmostra>('os-a4');
  const {formato} = ABAS.find((a) => a.id === aba)!;
  const Amostra = AMOSTRAS[aba];
  return (
    <Modal
      titulo="Pré-visualizar impressão"
      largo
      classe="modal-previa"
      aoFechar={aoFechar}
      rodape={
        <RodapeDialogo
          esquerda={
            <span class="nota-rodape">
              Cliente, aparelho e valores são de exemplo. O cabeçalho é o da sua empresa.
            </span>
          }
          fechar="Fechar"
          rotulo="Imprimir / salvar PDF"
          aoConfirmar={imprimir}
          aoFechar={aoFechar}
        />
      }
    >
      <ComEmpresa empresa={empresa}>
        <div class="linha impressao-escolhas">
          <Abas opcoes={ABAS} valor={aba} aoMudar={setAba} rotulo="Exemplo" />
        </div>
        <div class="previa-papel">
          <Amostra />
        </div>
        <AreaImpressao formato={formato}>
          <Amostra />
        </AreaImpressao>
      </ComEmpresa>
    </Modal>
  );
}
