export {cmd, chavesComandos} from './comandos';
export type * from './comandos';
export * from './erros';
export {executar, invocar} from './invocar';
export {ESPERA_MS, espera} from './espera';
export {plugins} from './plugins';
export {rede} from './rede';
export type * from './rede';
export * from './registros';
