import {useEffect, useState} from 'preact/hooks';

import {
  CaixaErro,
  CaixaOk,
  Confirmacao,
  Corte,
  Modal,
  RodapeDialogo,
  Tabela,
} from '../../componentes';
import {DIGITOS_QUANTIDADE, limitarDigitos} from '../../componentes/CampoInteiro';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {focarAoMontar} from '../../ganchos/usarFoco';
import {type Escritas, type Id, type Inventario, cmd, elementosComandos} from '../../ponte';
import {
  type MapaContagem,
  contados,
  contagemDigitada,
  diferencaTexto,
  lerCodigo,
  mapaContagem,
  mensagemFechamento,
  partesContagem,
  passaFiltro,
} from './estoque';

type Pergunta = 'fechar' | 'cancelar' | null;

/**
 * One count: typed or read by barcode, saved to go on later, then closed into adjustments.
 * Not a form frame (DialogoFormulario), for its Enter rule: Enter belongs to the barcode reader,
 * which ends each code with it. In the filter field it adds one to the item the code names; in a
 * count, and anywhere else, it submits nothing, since closing adjusts the stock for good and is
 * asked through its own confirmation.
 */
export function DialogoInventario({id, aoFechar}: {id: Id; aoFechar: () => void}) {
  const carga = usarCarga(() => cmd.inventario(id), [id], {falha: 'manter'});
  const inv = carga.dados;
  const [mapa, setMapa] = useState<MapaContagem>(new Map());
  const [filtro, setFiltro] = useState('');
  const [ok, setOk] = useState('');
  const [pergunta, setPergunta] = useState<Pergunta>(null);
  useEffect(() => {
    if (inv) setMapa(mapaContagem(inv.itens));
  }, [inv]);

  const gravarContagens = async (c: Escritas) => {
    for (const parte of partesContagem(mapa, elementosComandos.inventario_contar.contagens)) {
      await c.inventarioContar(id, parte);
    }
  };
  const salvar = usarAcao(async (c) => {
    setOk('');
    await gravarContagens(c);
    setOk('Contagem salva. Pode continuar depois.');
  });
  const aberto = inv?.status === 'aberto';
  const n = contados(mapa);

  return (
    <Modal
      titulo={`Inventário nº ${id}`}
      largo
      aoFechar={aoFechar}
      rodape={
        !inv ? undefined : aberto ? (
          // An open count is left by its × or Escape: its footer holds only its own steps.
          <RodapeDialogo
            esquerda={
              <button type="button" class="btn perigo" onClick={() => setPergunta('cancelar')}>
                Cancelar inventário
              </button>
            }
            acoes={
              <button
                type="button"
                class="btn"
                disabled={salvar.rodando}
                onClick={() => void salvar.rodar()}
              >
                Salvar e continuar depois
              </button>
            }
            fechar={null}
            rotulo="Fechar e ajustar estoque"
            aoConfirmar={() => setPergunta('fechar')}
            aoFechar={aoFechar}
          />
        ) : (
          <RodapeDialogo fechar="Fechar" fecharPrincipal aoFechar={aoFechar} />
        )
      }
    >
      {inv && (
        <>
          <CaixaErro msg={salvar.erro} />
          <CaixaOk msg={ok} />
          <div class="est-filtros">
            <input
              type="search"
              class="campo-busca"
              // Drawn once the count is read, after the dialog gave out its focus.
              ref={focarAoMontar}
              aria-label="Filtrar ou ler código de barras"
              placeholder="Filtrar ou ler código de barras (soma 1)"
              value={filtro}
              onInput={(e) => setFiltro(e.currentTarget.value)}
              onKeyDown={(e) => {
                if (e.key !== 'Enter') return;
                e.preventDefault();
                if (!aberto) return;
                const novo = lerCodigo(inv.itens, mapa, e.currentTarget.value);
                if (!novo) return;
                setMapa(novo);
                setFiltro('');
              }}
            />
            <span class="pequeno suave">
              {n} de {mapa.size} contados. Item sem contagem não é alterado.
            </span>
          </div>
          <TabelaContagem
            inv={inv}
            mapa={mapa}
            filtro={filtro}
            aoContar={(catalogoId, contado) => setMapa((m) => new Map(m).set(catalogoId, contado))}
          />
        </>
      )}
      {pergunta === 'fechar' && (
        <Confirmacao
          titulo="Fechar inventário"
          botao="Fechar e ajustar"
          texto={
            n === 1
              ? 'O item contado terá o saldo acertado para o valor contado. Isto não pode ser desfeito.'
              : `Os ${n} itens contados terão o saldo acertado para o valor contado. Isto não pode ser desfeito.`
          }
          aoConfirmar={async (c) => {
            setOk('');
            // What the confirmation announced is what the core adjusts.
            await gravarContagens(c);
            const ajustados = await c.inventarioFechar(id);
            carga.recarregar();
            setOk(mensagemFechamento(ajustados));
          }}
          aoFechar={() => setPergunta(null)}
        />
      )}
      {pergunta === 'cancelar' && (
        <Confirmacao
          titulo="Cancelar inventário"
          perigo
          botao="Cancelar inventário"
          texto="A contagem digitada será descartada. O estoque não muda."
          aoConfirmar={async (c) => {
            await c.inventarioCancelar(id);
            aoFechar();
          }}
          aoFechar={() => setPergunta(null)}
        />
      )}
    </Modal>
  );
}

export function TabelaContagem({
  inv,
  mapa,
  filtro,
  aoContar,
}: {
  inv: Inventario;
  mapa: MapaContagem;
  filtro: string;
  aoContar: (catalogoId: Id, contado: number | null) => void;
}) {
  const aberto = inv.status === 'aberto';
  return (
    <Tabela class="tabela" aria-label="Contagem">
      <thead>
        <tr>
          <th>Produto</th>
          <th class="direita">No sistema</th>
          <th class="direita est-col-contado">Contado</th>
          <th class="direita">Diferença</th>
        </tr>
      </thead>
      <tbody>
        {inv.itens
          .filter((i) => passaFiltro(i, filtro))
          .map((i) => {
            const sistema = aberto ? i.saldo_atual : i.saldo_sistema;
            const contado = mapa.get(i.catalogo_id) ?? null;
            const d = contado === null ? 0 : contado - sistema;
            return (
              <tr key={i.catalogo_id}>
                <td>
                  <Corte texto={i.nome} />
                </td>
                <td class="direita">{sistema}</td>
                <td class="direita">
                  {aberto ? (
                    <input
                      type="number"
                      class="direita est-contado"
                      min={0}
                      step={1}
                      placeholder="—"
                      aria-label={`Contado: ${i.nome}`}
                      value={contado === null ? '' : String(contado)}
                      onInput={(e) => {
                        const campo = e.currentTarget;
                        const antes = contado === null ? '' : String(contado);
                        const t = limitarDigitos(campo.value, antes, DIGITOS_QUANTIDADE);
                        if (t !== campo.value) campo.value = t;
                        aoContar(i.catalogo_id, contagemDigitada(t));
                      }}
                    />
                  ) : contado === null ? (
                    '—'
                  ) : (
                    contado
                  )}
                </td>
                <td
                  class={
                    contado === null || d === 0
                      ? 'direita suave'
                      : d > 0
                        ? 'direita est-pos'
                        : 'direita est-neg'
                  }
                >
                  {diferencaTexto(contado, sistema)}
                </td>
              </tr>
            );
          })}
      </tbody>
    </Tabela>
  );
}
