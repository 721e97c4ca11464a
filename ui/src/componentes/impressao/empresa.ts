// The company's lines in a document's header: registrations, address and contacts.
import {CAMPOS_EMPRESA, type CampoEmpresa, type Empresa} from '../../ponte/comandos/empresa';
import {soDigitos, tipoDocumento} from '../../formatos';

/** A record with every field empty. */
export function empresaVazia(): Empresa {
  return Object.fromEntries(CAMPOS_EMPRESA.map((c) => [c, ''])) as Empresa;
}

/** A company field trimmed; a record that lacks it gives the empty text. */
export function campoEmpresa(e: Empresa, campo: CampoEmpresa): string {
  return (e[campo] ?? '').trim();
}

const juntar = (partes: string[], separador: string) => partes.filter(Boolean).join(separador);
const com = (prefixo: string, valor: string) => (valor ? prefixo + valor : '');

/** The name shown on paper. */
export function nomeEmpresa(e: Empresa): string {
  return campoEmpresa(e, 'nome_fantasia') || 'Sua assistência';
}

/** The legal name, only when it says something the shown name does not. */
export function razaoEmpresa(e: Empresa): string {
  const razao = campoEmpresa(e, 'razao_social');
  return razao && razao !== campoEmpresa(e, 'nome_fantasia') ? razao : '';
}

/** The registrations: CNPJ or CPF, state and municipal registrations, those the company has. */
export function partesRegistros(e: Empresa): string[] {
  const doc = campoEmpresa(e, 'cnpj_cpf');
  return [
    doc && `${tipoDocumento(doc)} ${doc}`,
    com('IE ', campoEmpresa(e, 'inscricao_estadual')),
    com('IM ', campoEmpresa(e, 'inscricao_municipal')),
  ].filter(Boolean);
}

/** The address: street and number, complement, district, city and state, postal code. */
export function partesEndereco(e: Empresa): string[] {
  const c = (k: CampoEmpresa) => campoEmpresa(e, k);
  return [
    juntar([c('logradouro'), c('numero')], ', '),
    c('complemento'),
    c('bairro'),
    juntar([c('cidade'), c('uf')], '/'),
    com('CEP ', c('cep')),
  ].filter(Boolean);
}

/** The same number written twice (with or without its mask) counts as one. */
function mesmoNumero(a: string, b: string): boolean {
  if (a === b) return true;
  const d = soDigitos(a);
  return d !== '' && d === soDigitos(b);
}

/** The contacts: telephone, WhatsApp when it is another number, e-mail and site. */
export function partesContatos(e: Empresa): string[] {
  const telefone = campoEmpresa(e, 'telefone');
  const whatsapp = campoEmpresa(e, 'whatsapp');
  return [
    telefone,
    mesmoNumero(whatsapp, telefone) ? '' : com('WhatsApp ', whatsapp),
    campoEmpresa(e, 'email'),
    campoEmpresa(e, 'site'),
  ].filter(Boolean);
}

/** Each line of the company block under its name, in order, with the sign that joins its parts. */
export function linhasEmpresa(e: Empresa): {partes: string[]; sinal: '·' | '-'}[] {
  return [
    {partes: [razaoEmpresa(e)].filter(Boolean), sinal: '·' as const},
    {partes: partesRegistros(e), sinal: '·' as const},
    {partes: partesEndereco(e), sinal: '-' as const},
    {partes: partesContatos(e), sinal: '·' as const},
  ].filter((l) => l.partes.length > 0);
}

export const linhaRegistros = (e: Empresa) => partesRegistros(e).join(' · ');
export const linhaEndereco = (e: Empresa) => partesEndereco(e).join(' - ');
export const linhaContatos = (e: Empresa) => partesContatos(e).join(' · ');
