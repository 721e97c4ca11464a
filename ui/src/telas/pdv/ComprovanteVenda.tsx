// The sale's receipt on the 80 mm roll.
import {Fragment} from 'preact';

import {
  DocumentoImpresso,
  LinhaCupom,
  LinhaPartes,
  LinhasTroco,
  TextoCupom,
} from '../../componentes/impressao';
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
        <LinhaPartes
          partes={[`Cliente: ${v.cliente_nome}`, v.cliente_cpf_cnpj ?? ''].filter(Boolean)}
          sinal="·"
        />
      )}
      <div class="sep" />
      {v.itens.map((i) => (
        <LinhaCupom key={i.id} valor={dinheiro(i.total)}>
          <TextoCupom
            texto={`${i.qtd}x ${i.descricao}${i.desconto > 0 ? ` (-${dinheiro(i.desconto)})` : ''}`}
          />
        </LinhaCupom>
      ))}
      <div class="sep" />
      {v.desconto > 0 && <LinhaCupom valor={`-${dinheiro(v.desconto)}`}>Desconto</LinhaCupom>}
      <LinhaCupom valor={dinheiro(v.total)} forte>
        TOTAL
      </LinhaCupom>
      {v.pagamentos.map((p, n) => (
        <Fragment key={n}>
          <LinhaCupom valor={dinheiro(p.valor)}>
            {p.pago_em ? p.forma_nome : `A prazo (${dataBr(p.vencimento ?? '')})`}
          </LinhaCupom>
          <LinhasTroco pagamento={p} />
        </Fragment>
      ))}
      <div class="sep" />
      <div class="cupom-nota">
        Não é documento fiscal.
        {v.usuario_nome && ` Atendido por ${v.usuario_nome}.`}
      </div>
    </DocumentoImpresso>
  );
}
