export * from './pays';
export * from './structure';
export { lireStructure } from './lireStructure';
