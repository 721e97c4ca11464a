export * from './datas';
export * from './dinheiro';
export * from './documentos';
export * from './imagens';
export * from './seguros';
export * from './tamanhos';
export * from './inteiros';
