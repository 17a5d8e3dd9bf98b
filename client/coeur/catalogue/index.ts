export * from './types';
export * from './modules';
export { codeAutomatique, calculMontantTotal, calculResteAPayer } from './regles';
