// Couche du shell : le dialogue de conflit tant que la liste n'est pas vide, et le message de la dernière résolution,
// dans le dialogue tant qu'il reste des conflits, puis flottant en bas à droite (les boutons des écrans sont à gauche).
import { useState } from 'react';
import type { ConflitEnAttente } from '../../coeur/socle/conflits';
import { LigneMessage } from '../../coeur/socle/LigneMessage';
import { DialogueConflit } from './DialogueConflit';
import type { ContexteResolution } from './resolution';

export interface ProprietesCoucheConflits {
  liste: readonly ConflitEnAttente[];
  retirer(conflit: ConflitEnAttente): void;
  reporter(): void;
  contexte: ContexteResolution;
}

export function CoucheConflits({ liste, retirer, reporter, contexte }: ProprietesCoucheConflits) {
  const [message, setMessage] = useState('');
  return (
    <>
      {liste.length > 0 && (
        <DialogueConflit
          conflits={liste}
          contexte={contexte}
          retirer={retirer}
          reporter={reporter}
          message={message}
          surMessage={setMessage}
        />
      )}
      {message && liste.length === 0 && <LigneMessage message={message} fermer={() => setMessage('')} flottant />}
    </>
  );
}
