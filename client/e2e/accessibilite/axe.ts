import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';

// axe-core injecté dans la page ; seules les violations sérieuses ou critiques comptent.

const cheminAxe = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

export interface Violation {
  regle: string;
  impact: string;
  cibles: string[];
}

export async function violationsGraves(page: Page): Promise<Violation[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: cheminAxe });
  return page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: (c: Document, o: object) => Promise<{ violations: { id: string; impact: string; nodes: { target: string[] }[] }[] }> } }).axe;
    const r = await axe.run(document, { resultTypes: ['violations'] });
    return r.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => ({ regle: v.id, impact: v.impact, cibles: v.nodes.slice(0, 5).map((n) => n.target.join(' ')) }));
  });
}
