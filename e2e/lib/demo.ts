// Accounts of the devstack's "demo" seed (devstack/README.md): the owner also belongs to a second
// organisation, so one account covers sign-in and the workspace switch.
export const DEMO_OWNER = { email: 'owner@demo.norvane.test', password: 'demo1234' };
export const DEMO_TWO_WORKSPACES = DEMO_OWNER;
export const DEMO_ADMIN = { email: 'admin@demo.norvane.test', password: 'demo1234' };
export const DEMO_MANAGER = { email: 'manager@demo.norvane.test', password: 'demo1234' };
