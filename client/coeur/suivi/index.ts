// Relances du jour et cascade PTME : calculs purs sur les cinq tables.
export * from './jours';
export * from './periodes';
export * from './liens';
export * from './relances';
export * from './cascade';
export * from './dhis2';
export * from './qualite';
export * from './episodes';
export * from './enfant';
export * from './envois';
