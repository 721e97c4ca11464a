// Shared records and lists that several screens use.
import type {Cliente, Empresa, Fornecedor, Perfil, Prioridade} from './comandos';
import {CAMPOS_EMPRESA} from './comandos';

// The program's version, given by the build (vite.config.ts).
declare const __ZANTU_VERSAO__: string;
export const VERSAO: string = __ZANTU_VERSAO__;
export const PRODUTO = 'Zantu OS';

export function empresaPadrao(): Empresa {
  return Object.fromEntries(CAMPOS_EMPRESA.map((c) => [c, ''])) as Empresa;
}

export interface PerfilInfo {
  id: Perfil;
  nome: string;
  desc: string;
}

export const PERFIS: readonly PerfilInfo[] = [
  {
    id: 'administrador',
    nome: 'Administrador',
    desc: 'Acesso a tudo, inclusive usuários e empresa.',
  },
  {id: 'atendente', nome: 'Atendente', desc: 'Abre e entrega OS, atende clientes e faz vendas.'},
  {id: 'tecnico', nome: 'Técnico', desc: 'Faz diagnóstico, orçamento e execução das OS.'},
];

export function nomePerfil(id: string): string {
  return PERFIS.find((p) => p.id === id)?.nome ?? id;
}

export function clientePadrao(): Cliente {
  return {
    id: null,
    tipo: 'PF',
    nome: '',
    cpf_cnpj: '',
    telefone: '',
    whatsapp: '',
    email: '',
    endereco: '',
    observacoes: '',
    criado_em: '',
    equipamentos: 0,
  };
}

export function fornecedorPadrao(): Fornecedor {
  return {
    id: null,
    nome: '',
    cnpj_cpf: '',
    telefone: '',
    whatsapp: '',
    email: '',
    contato: '',
    observacoes: '',
    compras: 0,
  };
}

export const PRIORIDADES: readonly {id: Prioridade; nome: string}[] = [
  {id: 'baixa', nome: 'Baixa'},
  {id: 'normal', nome: 'Normal'},
  {id: 'alta', nome: 'Alta'},
  {id: 'urgente', nome: 'Urgente'},
];
