export {cmd, chavesComandos, LEITURAS} from './comandos';
export {elementosComandos, maximos, maximosComandos} from './comandos/gerado';
export type * from './comandos';
export * from './erros';
export {executar, invocar} from './invocar';
export type {Enviar, NomeEscrita, NomeLeitura} from './invocar';
export {
  type ChaveAcao,
  type Desfecho,
  FORMATO_CHAVE,
  type Rodada,
  novaBase,
  novaChaveAcao,
  novaRodada,
} from './chaves';
export {baseDasEscritas, escritaAvulsa, escritasDaRodada} from './escritas';
export {ESPERA_MS, espera} from './espera';
export {mostradas} from './mostradas';
export {plugins} from './plugins';
export {rede} from './rede';
export type * from './rede';
export * from './registros';
