export * from './dates';
export * from './nombres';
export * from './classification';
export * from './csv';
export * from './presentation';
export * from './valeurs';
export * from './calendrier';
export * from './coherenceDates';
