import {useState} from 'preact/hooks';

import {CaixaErro, Campo, CampoLogo, CampoMascara} from '../../componentes';
import {cpfCnpjValido, mascaraCpfCnpj, mascaraTelefone} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {focarAoMontar} from '../../ganchos/usarFoco';
import {type Empresa, empresaPadrao, maximos} from '../../ponte';
import {TelaEntrada} from './TelaEntrada';

export const ERRO_NOME_EMPRESA = 'Informe o nome da assistência.';
export const ERRO_DOCUMENTO = 'CNPJ ou CPF inválido. Confira os números.';

/** First run, step 2: the shop's name, document, phone and logo. */
export function PassoEmpresa({aoConcluir}: {aoConcluir: () => void}) {
  const [e, setE] = useState<Empresa>(empresaPadrao);
  const mudar = (campos: Partial<Empresa>) => setE((atual) => ({...atual, ...campos}));
  const salvar = usarAcao(async (c) => {
    if (!e.nome_fantasia.trim()) throw ERRO_NOME_EMPRESA;
    if (e.cnpj_cpf && !cpfCnpjValido(e.cnpj_cpf)) throw ERRO_DOCUMENTO;
    await c.empresaSalvar(e);
    aoConcluir();
  });

  return (
    <TelaEntrada
      passo={2}
      larga
      titulo="Sua assistência"
      subtitulo="Estes dados saem no cabeçalho das ordens de serviço e cupons. O resto (endereço, rodapé) você completa depois em Minha empresa."
      aoEnviar={() => void salvar.rodar()}
    >
      <CaixaErro msg={salvar.erro} />
      <div class="entrada-campos">
        <Campo rotulo="Nome da assistência *">
          <input
            maxLength={maximos.Empresa.nome_fantasia}
            ref={focarAoMontar}
            placeholder="Ex.: Oficina Modelo Assistência Técnica"
            value={e.nome_fantasia}
            onInput={(ev) => mudar({nome_fantasia: ev.currentTarget.value})}
          />
        </Campo>
        <div class="grade g2">
          <Campo rotulo="CNPJ ou CPF">
            <CampoMascara
              mascara={mascaraCpfCnpj}
              inputMode="numeric"
              valor={e.cnpj_cpf}
              aoMudar={(v) => mudar({cnpj_cpf: v})}
            />
          </Campo>
          <Campo rotulo="Telefone / WhatsApp">
            <CampoMascara
              mascara={mascaraTelefone}
              type="tel"
              inputMode="tel"
              placeholder="(00) 0 0000-0000"
              valor={e.telefone}
              aoMudar={(v) => mudar({telefone: v, whatsapp: v})}
            />
          </Campo>
        </div>
        <div class="campo">
          <span class="campo-rotulo">Logotipo (opcional)</span>
          <CampoLogo valor={e.logo} aoMudar={(logo) => mudar({logo})} aoErro={salvar.setErro} />
        </div>
      </div>
      <button type="submit" class="btn primario cheio entrada-enviar" disabled={salvar.rodando}>
        Continuar
      </button>
    </TelaEntrada>
  );
}
