// The sale's receipt on the 80 mm roll.
import {DocumentoImpresso} from '../../componentes/impressao';
import {dataBr, dataHoraBr, dinheiro} from '../../formatos';
import type {Venda} from '../../ponte';

export function ComprovanteVenda({venda: v}: {venda: Venda}) {
  return (
    <DocumentoImpresso
      formato="cupom"
      titulo={v.status === 'cancelada' ? 'Venda CANCELADA' : 'Comprovante de venda'}
      numero={`Venda nº ${v.numero}`}
      data={dataHoraBr(v.criado_em)}
    >
      {v.cliente_nome && (
        <div>
          Cliente: {v.cliente_nome}
          {v.cliente_cpf_cnpj && ` · ${v.cliente_cpf_cnpj}`}
        </div>
      )}
      <div class="sep" />
      <table class="cupom-tabela">
        <tbody>
          {v.itens.map((i) => (
            <tr key={i.id}>
              <td>
                {i.qtd}x {i.descricao}
                {i.desconto > 0 && ` (-${dinheiro(i.desconto)})`}
              </td>
              <td class="direita">{dinheiro(i.total)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div class="sep" />
      <table class="cupom-tabela">
        <tbody>
          {v.desconto > 0 && (
            <tr>
              <td>Desconto</td>
              <td class="direita">-{dinheiro(v.desconto)}</td>
            </tr>
          )}
          <tr class="forte">
            <td>TOTAL</td>
            <td class="direita">{dinheiro(v.total)}</td>
          </tr>
          {v.pagamentos.map((p, n) => (
            <tr key={n}>
              <td>{p.pago_em ? p.forma_nome : `A prazo (${dataBr(p.vencimento ?? '')})`}</td>
              <td class="direita">{dinheiro(p.valor)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div class="sep" />
      <div class="cupom-nota">
        Não é documento fiscal.
        {v.usuario_nome && ` Atendido por ${v.usuario_nome}.`}
      </div>
    </DocumentoImpresso>
  );
}
