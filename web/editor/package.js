// The package information shared by the editor and the splash page.
import pkg from '../../package.json';

export default { name: pkg.name, version: pkg.version, dependencies: pkg.dependencies };
